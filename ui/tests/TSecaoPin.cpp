/*
 * Programs, reads back or sends a PIN through the connector, each button first checking
 * communication and giving up if that fails. Programming and reading also need the type, which
 * tipo() parses from the combo's text, while sending uses the PIN alone. descreverTipo keeps the
 * label beside the combo in step with its text and with the language.
 */
#include "ui/tests/TSecaoPin.h"

#include "app/MensagensEquipamento.h"
#include "protocol/TConectorVTR1.h"
#include "ui/common/Mensagens.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zeda {

// The header gives the widget pointers no initial value, so each must be assigned here before the
// connections and Retraduzir use it.
TSecaoPin::TSecaoPin(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secPin"));
    m_grupo = new QGroupBox(this);
    m_grupo->setObjectName(QStringLiteral("grpPin"));
    m_rotuloPin = new QLabel(m_grupo);
    m_pin = new QLineEdit(m_grupo);
    m_pin->setObjectName(QStringLiteral("edtPin"));
    // The limit also applies to setText, so a PIN read from the device is shown with 31 characters
    // at most.
    m_pin->setMaxLength(31);
    m_rotuloTipo = new QLabel(m_grupo);
    m_tipo = new QComboBox(m_grupo);
    m_tipo->setObjectName(QStringLiteral("cboPinTipo"));
    // Editable, so a type outside the four items can be typed; this is why the code works from the
    // text and not from the index.
    m_tipo->setEditable(true);
    for (const char* t : {"0", "1", "2", "3"})
        m_tipo->addItem(QString::fromLatin1(t));
    m_descricao = new QLabel(m_grupo);
    m_descricao->setObjectName(QStringLiteral("lblPinTipo"));
    m_programar = new QPushButton(m_grupo);
    m_programar->setObjectName(QStringLiteral("btnPinProgramar"));
    m_ler = new QPushButton(m_grupo);
    m_ler->setObjectName(QStringLiteral("btnPinLer"));
    m_enviar = new QPushButton(m_grupo);
    m_enviar->setObjectName(QStringLiteral("btnPinEnviar"));

    auto* grade = new QGridLayout(m_grupo);
    grade->addWidget(m_rotuloPin, 0, 0);
    grade->addWidget(m_pin, 0, 1, 1, 2);
    grade->addWidget(m_rotuloTipo, 1, 0);
    grade->addWidget(m_tipo, 1, 1);
    grade->addWidget(m_descricao, 1, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(m_programar);
    botoes->addWidget(m_ler);
    botoes->addWidget(m_enviar);
    grade->addLayout(botoes, 2, 0, 1, 3);
    grade->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grupo);

    // Fires on typing as well as on choosing an item, so the description follows each keystroke.
    connect(m_tipo, &QComboBox::currentTextChanged, this, [this] { descreverTipo(); });
    connect(m_programar, &QPushButton::clicked, this, guarded([this] {
                if (!m_contexto.VerificarComunicacao()) return;
                m_contexto.Conector().ProgramarPin(static_cast<std::uint16_t>(tipo()), m_pin->text().toStdString());
            }));
    connect(m_ler, &QPushButton::clicked, this, guarded([this] {
                if (!m_contexto.VerificarComunicacao()) return;
                // The PIN read replaces whatever was in the edit, which is also the source for
                // programming and sending.
                m_pin->setText(
                    QString::fromStdString(m_contexto.Conector().LerPin(static_cast<std::uint16_t>(tipo()))));
            }));
    connect(m_enviar, &QPushButton::clicked, this, guarded([this] {
                if (!m_contexto.VerificarComunicacao()) return;
                m_contexto.Conector().EnviarPin(m_pin->text().toStdString());
            }));
    Retraduzir();
}

void TSecaoPin::Retraduzir()
{
    m_grupo->setTitle(tr("Programar/enviar PIN"));
    m_rotuloPin->setText(tr("PIN:"));
    m_rotuloTipo->setText(tr("Tipo:"));
    m_programar->setText(tr("Programar"));
    m_ler->setText(tr("Ler"));
    m_enviar->setText(tr("Enviar agora"));
    // The description is translated text too, so it is rebuilt along with the captions.
    descreverTipo();
}

void TSecaoPin::AoAtivar()
{
    // The top bit is ignored: 0x81 & 0x7F is 1, so both 0x81 and 0x01 show the group.
    m_grupo->setVisible((m_contexto.Estado().modelo & 0x7F) == 1);
}

int TSecaoPin::tipo() const
{
    return InteiroEstrito(m_tipo->currentText().toStdString());
}

void TSecaoPin::descreverTipo()
{
    const QString t = m_tipo->currentText();
    // Built on each call so that tr() uses the language now in force. The order must match the
    // type numbers, which serve as the index.
    const QString descricoes[] = {tr("Entrar modo online"), tr("Entrar modo offline"), tr("Timeout de notificação"),
                                  tr("Formato para teclado")};
    // Only a single character can name a type: "2" gives 2 and the timeout text, while "12" or an
    // empty text gives -1. Another character such as "A" gives 17, which the range test below
    // turns into "?".
    const int i = t.size() == 1 ? t.at(0).unicode() - '0' : -1;
    m_descricao->setText(i >= 0 && i <= 3 ? descricoes[i] : QStringLiteral("?"));
}

}  // namespace zeda
