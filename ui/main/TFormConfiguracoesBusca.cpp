/*
 * Edits the additional subnets and UDP ports used when searching for devices, working on the
 * contents of its own controls. The constructor copies the configuration into them, and store
 * writes it back, which run does only after the dialog was accepted. Networks travel from the two
 * edits through validation into the grid, and removing one puts it back in the edits for
 * correction. A DNS lookup runs asynchronously and only fills the address edit; m_resolving marks
 * the wait and keeps a second lookup from starting. An unreadable port list keeps the dialog open.
 */
#include "ui/main/TFormConfiguracoesBusca.h"

#include "ui/common/Mensagens.h"
#include "ui/common/TBrevanorGrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zeda {
namespace {

// The settings store's messages, listed here so that the translation
// source picks them up; they are shown through tr() at run time.
[[maybe_unused]] constexpr const char* MENSAGENS_CONFIGURACAO[] = {
    QT_TRANSLATE_NOOP("zeda::TFormConfiguracoesBusca", "Portas inválidas na lista."),
    QT_TRANSLATE_NOOP("zeda::TFormConfiguracoesBusca", "Endereço de rede inválido."),
    QT_TRANSLATE_NOOP("zeda::TFormConfiguracoesBusca", "Máscara de rede inválida."),
    QT_TRANSLATE_NOOP("zeda::TFormConfiguracoesBusca", "Combinação inválida de IP/máscara."),
};

}  // namespace

// The configuration is only read here and no reference to it is kept, so cancelling has nothing to
// undo. The lookup is held as a function in m_resolver, and resolveName goes through that member
// instead of calling QHostInfo directly.
TFormConfiguracoesBusca::TFormConfiguracoesBusca(const TConfiguracaoGeralZEDA& config, QWidget* parent)
    : QDialog(parent), m_resolver(systemResolver())
{
    setObjectName(QStringLiteral("FormConfiguracoesBusca"));
    setWindowTitle(tr("Opções para buscar coletores"));

    // Group "Sub-redes adicionais".
    auto* networksGroup = new QGroupBox(tr("Sub-redes adicionais"), this);
    networksGroup->setObjectName(QStringLiteral("grpSubRedes"));
    auto* addressLabel = new QLabel(tr("Endereço"), networksGroup);
    addressLabel->setObjectName(QStringLiteral("lblEndereco"));
    m_address = new QLineEdit(networksGroup);
    m_address->setObjectName(QStringLiteral("edtEndereco"));
    addressLabel->setBuddy(m_address);
    auto* maskLabel = new QLabel(tr("Máscara"), networksGroup);
    maskLabel->setObjectName(QStringLiteral("lblMascara"));
    m_mask = new QLineEdit(networksGroup);
    m_mask->setObjectName(QStringLiteral("edtMascara"));
    maskLabel->setBuddy(m_mask);
    m_add = new QPushButton(tr("&Adicionar"), networksGroup);
    m_add->setObjectName(QStringLiteral("btnAdicionar"));
    // OK is the dialog's default button. An auto-default button would take that role from it
    // whenever it had the focus, so this is switched off for the others.
    m_add->setAutoDefault(false);
    m_networks = new TBrevanorGrid(networksGroup);
    m_networks->setObjectName(QStringLiteral("sgrRedes"));
    m_networks->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_networks->setAlternarCores(false);
    // No scroll bar is needed, as fitGridColumns normally makes the two columns fill the visible
    // width exactly.
    m_networks->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_remove = new QPushButton(tr("Remover"), networksGroup);
    m_remove->setObjectName(QStringLiteral("btnRemover"));
    m_remove->setAutoDefault(false);
    auto* dnsLabel = new QLabel(tr("Nome DNS:"), networksGroup);
    dnsLabel->setObjectName(QStringLiteral("lblNomeDNS"));
    m_dnsName = new QLineEdit(networksGroup);
    m_dnsName->setObjectName(QStringLiteral("edtNomeDNS"));
    dnsLabel->setBuddy(m_dnsName);
    m_resolve = new QPushButton(tr("Resolver"), networksGroup);
    m_resolve->setObjectName(QStringLiteral("btnResolver"));
    m_resolve->setAutoDefault(false);

    auto* networksLayout = new QGridLayout(networksGroup);
    networksLayout->addWidget(addressLabel, 0, 0);
    networksLayout->addWidget(maskLabel, 0, 1);
    networksLayout->addWidget(m_address, 1, 0);
    networksLayout->addWidget(m_mask, 1, 1);
    networksLayout->addWidget(m_add, 1, 2);
    // The grid spans the same two layout columns as the address and mask edits above it.
    // fitGridColumns depends on this when it takes their positions as column borders.
    networksLayout->addWidget(m_networks, 2, 0, 1, 2);
    networksLayout->addWidget(m_remove, 2, 2, Qt::AlignTop);
    auto* dnsRow = new QHBoxLayout;
    dnsRow->addWidget(dnsLabel);
    dnsRow->addWidget(m_dnsName, 1);
    networksLayout->addLayout(dnsRow, 3, 0, 1, 2);
    networksLayout->addWidget(m_resolve, 3, 2);

    // Group of the extra ports.
    auto* portsGroup = new QGroupBox(tr("Portas adicionais (além da porta padrão 5546)"), this);
    portsGroup->setObjectName(QStringLiteral("grpPortas"));
    auto* portsLabel = new QLabel(tr("Lista de portas (UDP), separadas por vírgula:"), portsGroup);
    portsLabel->setObjectName(QStringLiteral("lblPortas"));
    m_ports = new QLineEdit(portsGroup);
    m_ports->setObjectName(QStringLiteral("edtPortas"));
    portsLabel->setBuddy(m_ports);
    auto* portsLayout = new QVBoxLayout(portsGroup);
    portsLayout->addWidget(portsLabel);
    portsLayout->addWidget(m_ports);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btnCancelar"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(networksGroup, 1);
    layout->addWidget(portsGroup);
    layout->addLayout(buttons);

    connect(m_address, &QLineEdit::textChanged, this, &TFormConfiguracoesBusca::updateAdd);
    connect(m_mask, &QLineEdit::textChanged, this, &TFormConfiguracoesBusca::updateAdd);
    connect(m_add, &QPushButton::clicked, this, &TFormConfiguracoesBusca::addNetwork);
    connect(m_networks, &TBrevanorGrid::currentCellChanged, this, &TFormConfiguracoesBusca::updateRemove);
    // Clicking the cell that is already current raises no currentCellChanged, so the click is
    // connected as well.
    connect(m_networks, &TBrevanorGrid::clicked, this, &TFormConfiguracoesBusca::updateRemove);
    connect(m_remove, &QPushButton::clicked, this, &TFormConfiguracoesBusca::removeNetwork);
    connect(m_dnsName, &QLineEdit::textChanged, this, &TFormConfiguracoesBusca::updateResolve);
    connect(m_resolve, &QPushButton::clicked, this, &TFormConfiguracoesBusca::resolveName);
    connect(ok, &QPushButton::clicked, this, &TFormConfiguracoesBusca::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_ports->setText(QString::fromStdString(PortasComoTexto(config.Portas)));
    TGrade& grade = m_networks->grade();
    // The rows go in between this call and the matching one after the loop; an early exit between
    // them would leave the grid with updating switched off.
    grade.setUpdating(false);
    for (const auto& rede : config.Redes)
        grade.addTextRow(false, {rede.Endereco, rede.Mascara});
    grade.setUpdating(true);

    // Puts the three buttons in their right initial state, without depending on which signals the
    // filling above happened to raise.
    updateAdd();
    updateRemove();
    updateResolve();
    resize(420, 380);
}

// Returns a lookup that answers through done, once, with the first IPv4 address or with an empty
// string. With context gone there is no answer at all, so callers must not count on done for
// cleaning up.
TFormConfiguracoesBusca::Resolver TFormConfiguracoesBusca::systemResolver()
{
    return [](const QString& name, QObject* context, std::function<void(const QString&)> done) {
        // QHostInfo resolves on its own threads and drops the answer when the
        // context object is gone.
        QHostInfo::lookupHost(name, context, [done = std::move(done)](const QHostInfo& info) {
            for (const QHostAddress& address : info.addresses()) {
                // IPv6 results are passed over: when an IPv6 address comes first and an IPv4 one
                // second, the second is reported.
                if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                    done(address.toString());
                    return;
                }
            }
            // Reached when the lookup failed, which gives an empty list, and also when the name
            // has no IPv4 address. The caller cannot tell the two apart.
            done(QString());
        });
    };
}

// Parses the port text again and takes its ports without looking at Valida; confirm has already
// refused an invalid list by the time run calls this. The networks are rebuilt from the grid in
// row order, so removed rows disappear. A missing cell leaves its field at the default.
void TFormConfiguracoesBusca::store(TConfiguracaoGeralZEDA& config) const
{
    config.Portas = LerListaPortas(m_ports->text().toStdString()).Portas;
    config.Redes.clear();
    const TGrade& grade = m_networks->grade();
    for (int i = 0; i < grade.rowCount(); ++i) {
        const TLinha& row = *grade.row(i);
        TConfiguracaoRede rede;
        if (const TCelula* address = row.cellAt(0)) rede.Endereco = address->text();
        if (const TCelula* mask = row.cellAt(1)) rede.Mascara = mask->text();
        config.Redes.push_back(std::move(rede));
    }
}

// Returns true when config was updated. After a cancel it returns false and config has not been
// touched.
bool TFormConfiguracoesBusca::run(TConfiguracaoGeralZEDA& config, QWidget* parent)
{
    TFormConfiguracoesBusca dialog(config, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.store(config);
    return true;
}

void TFormConfiguracoesBusca::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitGridColumns();
}

void TFormConfiguracoesBusca::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The edits get their positions from the layout, so the columns are fitted again when the
    // dialog is shown, not just when it is resized.
    fitGridColumns();
}

// The grid's columns line up under the address and mask edits.
void TFormConfiguracoesBusca::fitGridColumns()
{
    // Both edits share a parent, so the difference of their positions is the width of the first
    // column. With the edits at 10 and 150 and 280 visible pixels, both columns get 140. Before
    // the layout has placed the edits the difference is 0 and the widths are left alone. The
    // second column never goes below 10.
    const int first = m_mask->x() - m_address->x();
    if (first <= 0) return;
    m_networks->setColumnWidth(0, first);
    m_networks->setColumnWidth(1, std::max(m_networks->viewport()->width() - first, 10));
}

void TFormConfiguracoesBusca::updateAdd()
{
    // Checks only that both fields have text. Whether they form a valid network is decided in
    // addNetwork, where the user can be told why not.
    m_add->setEnabled(!m_address->text().isEmpty() && !m_mask->text().isEmpty());
}

void TFormConfiguracoesBusca::updateRemove()
{
    // The current row is -1 when nothing is selected, and it is also compared with the rows really
    // held by the grid's data, so the button is enabled only for an existing row.
    const int row = m_networks->currentRow();
    m_remove->setEnabled(row >= 0 && row < m_networks->grade().rowCount());
}

void TFormConfiguracoesBusca::updateResolve()
{
    // During a lookup the button stays disabled even if the name is edited, because each change of
    // the text comes through here. A name made only of spaces counts as empty.
    m_resolve->setEnabled(!m_resolving && !m_dnsName->text().trimmed().isEmpty());
}

// Moves the typed network into the grid. On a refusal both edits keep their text for correction;
// they are cleared only after the validation succeeded.
void TFormConfiguracoesBusca::addNetwork()
{
    TConfiguracaoRede normalised;
    const VereditoRede verdict =
        ValidarRede(m_address->text().toStdString(), m_mask->text().toStdString(), &normalised);
    if (verdict != VereditoRede::Valida) {
        // tr needs a null-terminated string, hence the std::string made from the message; it lives
        // until the end of the statement. The focus then goes to the mask if that was at fault,
        // otherwise to the address.
        showMessage(this, tr(std::string(MensagemVeredito(verdict)).c_str()));
        (verdict == VereditoRede::MascaraInvalida ? m_mask : m_address)->setFocus();
        return;
    }
    m_address->clear();
    m_mask->clear();
    m_address->setFocus();
    // The grid receives the form returned by ValidarRede, which may differ from what was typed.
    // The new row becomes the current one, so the remove button acts on it straight away.
    TLinha& row = m_networks->grade().addTextRow(false, {normalised.Endereco, normalised.Mascara});
    m_networks->setCurrentCell(row.number(), 0);
    updateRemove();
}

// Takes the current row out of the grid and puts its texts in the edits, replacing what was there,
// so that it can be corrected and added again.
void TFormConfiguracoesBusca::removeNetwork()
{
    const int row = m_networks->currentRow();
    const TLinha* current = m_networks->grade().row(row);
    if (!current) return;
    const TCelula* address = current->cellAt(0);
    const TCelula* mask = current->cellAt(1);
    // The cells belong to the row, so their texts have to be copied out before the row is deleted.
    m_address->setText(address ? QString::fromStdString(address->text()) : QString());
    m_mask->setText(mask ? QString::fromStdString(mask->text()) : QString());
    m_networks->grade().deleteRows(row, row);
    updateRemove();
}

void TFormConfiguracoesBusca::resolveName()
{
    const QString name = m_dnsName->text().trimmed();
    if (name.isEmpty() || m_resolving) return;
    // The flag is set before the lookup starts. If the answer came during the call itself, setting
    // it afterwards would leave the dialog waiting for good.
    m_resolving = true;
    m_resolve->setEnabled(false);
    m_resolve->setText(tr("Aguarde..."));
    // The name is captured as it was when the lookup began, since the edit stays open to typing
    // and the failure message must quote the name that was looked up.
    m_resolver(name, this, [this, name](const QString& ipv4) { nameResolved(name, ipv4); });
}

void TFormConfiguracoesBusca::nameResolved(const QString& name, const QString& ipv4)
{
    if (!ipv4.isEmpty()) {
        m_address->setText(ipv4);
        // A mask with all bits set covers just the resolved address. A mask the user has already
        // typed is kept. Nothing enters the grid yet; the user still has to press the add button.
        if (m_mask->text().isEmpty()) m_mask->setText(QStringLiteral("255.255.255.255"));
        m_address->setFocus();
    }
    // The waiting state ends before the failure message appears, so the button already has its
    // normal caption while the message is on screen.
    m_resolving = false;
    m_resolve->setText(tr("Resolver"));
    updateResolve();
    if (ipv4.isEmpty()) {
        showMessage(this, formatMessage(tr("O nome '%s' não foi encontrado no DNS."), {name.toStdString()}));
        m_dnsName->setFocus();
    }
}

// Only the port list is checked, as each network added here was validated by addNetwork. Text
// still in the address and mask edits is not stored. Accepting just closes the dialog; run does
// the writing.
void TFormConfiguracoesBusca::confirm()
{
    if (!LerListaPortas(m_ports->text().toStdString()).Valida) {
        showMessage(this, tr(std::string(MSG_PORTAS_INVALIDAS).c_str()));
        m_ports->setFocus();
        return;
    }
    accept();
}

}  // namespace zeda
