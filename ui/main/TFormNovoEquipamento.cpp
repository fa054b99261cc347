/*
 * Collects the IP address, serial number and port of a device and turns them into a record. The
 * check box and the port field work as a pair: while it is checked, the field is locked on the
 * standard port. confirm validates the inputs and fills m_device just before accepting, so run
 * reads the record only after acceptance. manualDeviceEntry then converts such a record into the
 * form kept in the settings.
 */
#include "ui/main/TFormNovoEquipamento.h"

#include "protocol/wire/Codec.h"
#include "support/Format.h"
#include "ui/common/Mensagens.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zeda {
namespace {

const QString PORTA_PADRAO = QString::number(PORTA_COMANDOS);

}  // namespace

TFormNovoEquipamento::TFormNovoEquipamento(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormNovoEquipamento"));
    setWindowTitle(tr("Adicionar equipamento"));

    auto* ipLabel = new QLabel(tr("IP:"), this);
    ipLabel->setObjectName(QStringLiteral("lblIP"));
    m_ip = new QLineEdit(this);
    m_ip->setObjectName(QStringLiteral("edtIP"));
    ipLabel->setBuddy(m_ip);
    auto* serialLabel = new QLabel(tr("Número de série:"), this);
    serialLabel->setObjectName(QStringLiteral("lblNumSerie"));
    m_serial = new QLineEdit(this);
    m_serial->setObjectName(QStringLiteral("edtNumSerie"));
    serialLabel->setBuddy(m_serial);
    auto* portLabel = new QLabel(tr("Porta:"), this);
    portLabel->setObjectName(QStringLiteral("lblPorta"));
    m_port = new QLineEdit(this);
    m_port->setObjectName(QStringLiteral("edtPorta"));
    portLabel->setBuddy(m_port);
    m_defaultPort = new QCheckBox(tr("Padrão"), this);
    m_defaultPort->setObjectName(QStringLiteral("chkPadrao"));

    auto* ok = new QPushButton(tr("&Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btnCancelar"));
    // Without auto-default, Cancel does not become the default button when it gets the focus, so
    // Enter still goes to Ok.
    cancel->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(ipLabel, 0, 0);
    fields->addWidget(m_ip, 0, 1, 1, 2);
    fields->addWidget(serialLabel, 1, 0);
    fields->addWidget(m_serial, 1, 1, 1, 2);
    fields->addWidget(portLabel, 2, 0);
    fields->addWidget(m_port, 2, 1);
    fields->addWidget(m_defaultPort, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_defaultPort, &QCheckBox::toggled, this, &TFormNovoEquipamento::defaultPortToggled);
    connect(ok, &QPushButton::clicked, this, &TFormNovoEquipamento::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // These two lines set the same state as defaultPortToggled(true), which the setChecked call
    // below also triggers because the signal is already connected.
    m_port->setText(PORTA_PADRAO);
    m_port->setEnabled(false);
    m_defaultPort->setChecked(true);
    m_ip->setFocus();
}

void TFormNovoEquipamento::defaultPortToggled(bool on)
{
    // Enabling comes before setFocus, since a disabled field cannot take the focus. Unchecking
    // leaves the standard port in the field as a starting point for editing.
    m_port->setEnabled(!on);
    if (on) {
        m_port->setText(PORTA_PADRAO);
    } else {
        m_port->setFocus();
    }
}

// Checks the fields from top to bottom and stops at the first invalid one, showing a message and
// focusing that field; the dialog stays open and m_device is untouched.
void TFormNovoEquipamento::confirm()
{
    const std::string ip = m_ip->text().trimmed().toStdString();
    // Needed only for the check: the record keeps the trimmed text, not this number.
    Ipv4 address = 0;
    if (!TextoParaIP(ip, address)) {
        showMessage(this, tr("Informe um IP válido."));
        m_ip->setFocus();
        return;
    }
    NumSerie serial{};
    if (!TextoParaSerie(m_serial->text().trimmed().toStdString(), serial)) {
        showMessage(this, tr("Informe um número de série válido."));
        m_serial->setFocus();
        return;
    }
    // Read into 64 bits so that the range is checked before narrowing: 65536 is refused here,
    // whereas the cast to 16 bits below would turn it into 0. Both 0 and 65535 pass.
    std::int64_t port = -1;
    if (!LerInteiro(m_port->text().toStdString(), port) || port < 0 || port > 65535) {
        showMessage(this, tr("Informe uma porta válida (inteiro entre 0 e 65535)"));
        m_port->setFocus();
        return;
    }
    // Starting from a fresh record leaves every field not set below at its default.
    m_device = TInfoColetorVTR1{};
    m_device.EnderecoIP = ip;
    m_device.Porta = static_cast<std::uint16_t>(port);
    m_device.Info.NumSerie = serial;
    accept();
}

bool TFormNovoEquipamento::run(TInfoColetorVTR1& record, QWidget* parent)
{
    TFormNovoEquipamento dialog(parent);
    // On cancel the caller's record is left as it was.
    if (dialog.exec() != QDialog::Accepted) return false;
    record = dialog.device();
    return true;
}

TConfiguracaoVTR1 manualDeviceEntry(const TInfoColetorVTR1& record)
{
    TConfiguracaoVTR1 entry;
    entry.NumSerie = SerieParaTexto(record.Info.NumSerie);
    entry.EnderecoIP = record.EnderecoIP;
    entry.Porta = record.Porta;
    entry.ConsultarDireto = true;
    return entry;
}

}  // namespace zeda
