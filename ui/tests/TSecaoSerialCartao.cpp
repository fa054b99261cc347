#include "ui/tests/TSecaoSerialCartao.h"

#include "app/PerifericosTestes.h"
#include "protocol/TConectorVTR1.h"
#include "protocol/TNotificacaoVTR1.h"
#include "ui/common/Mensagens.h"
#include "ui/common/TNotificador.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zeda {

namespace {

// The reader kind of the contactless card reader.
constexpr std::uint8_t LEITOR_MIFARE = 1;

// The fixed messages of the card fields, so their English is found.
[[maybe_unused]] const char* const MENSAGENS_CARTAO[] = {
    QT_TRANSLATE_NOOP("zeda::TSecaoSerialCartao", "Comando não suportado ainda"),
    QT_TRANSLATE_NOOP("zeda::TSecaoSerialCartao", "Chave inválida"),
};

}  // namespace

// Both groups must exist before they are placed in the layout and before Retraduzir sets their
// captions.
TSecaoSerialCartao::TSecaoSerialCartao(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secSerialCartao"));
    criarSerial();
    criarCartao();
    auto* geral = new QHBoxLayout(this);
    geral->addWidget(m_grupoSerial);
    geral->addWidget(m_grupoCartao);
    geral->addStretch();
    Retraduzir();
}

// Builds the serial group, starting with port 3 and the command "N". The port edit serves all
// three buttons, so ACK and NAK go to the same port as the typed command.
void TSecaoSerialCartao::criarSerial()
{
    m_grupoSerial = new QGroupBox(this);
    m_grupoSerial->setObjectName(QStringLiteral("grpComandoSerial"));
    auto* grade = new QGridLayout(m_grupoSerial);
    m_rotuloPorta = new QLabel(m_grupoSerial);
    m_porta = new QLineEdit(QStringLiteral("3"), m_grupoSerial);
    m_porta->setObjectName(QStringLiteral("edtPortaSerial"));
    m_rotuloComando = new QLabel(m_grupoSerial);
    m_comando = new QLineEdit(QStringLiteral("N"), m_grupoSerial);
    m_comando->setObjectName(QStringLiteral("edtTextoComandoSerial"));
    // A second command line kept for typing a spare text; nothing sends it.
    m_comando2 = new QLineEdit(m_grupoSerial);
    m_comando2->setObjectName(QStringLiteral("edtTextoComandoSerial2"));
    m_enviar = new QPushButton(m_grupoSerial);
    m_enviar->setObjectName(QStringLiteral("btnEnviarSerial"));
    m_ack = new QPushButton(m_grupoSerial);
    m_ack->setObjectName(QStringLiteral("btnEnviarAck"));
    m_nak = new QPushButton(m_grupoSerial);
    m_nak->setObjectName(QStringLiteral("btnEnviarNak"));
    grade->addWidget(m_rotuloPorta, 0, 0);
    grade->addWidget(m_porta, 0, 1);
    grade->addWidget(m_rotuloComando, 1, 0);
    grade->addWidget(m_comando, 1, 1);
    grade->addWidget(m_comando2, 2, 1);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_enviar, m_ack, m_nak})
        botoes->addWidget(b);
    grade->addLayout(botoes, 3, 0, 1, 2);

    // The text goes in the devices' 8-bit code page.
    connect(m_enviar, &QPushButton::clicked, this,
            guarded([this] { enviarSerial(m_comando->text().toLatin1().toStdString()); }));
    // Builds a string of exactly one byte, the control character itself; the command edit plays no
    // part.
    connect(m_ack, &QPushButton::clicked, this, guarded([this] { enviarSerial(std::string(1, SERIAL_ACK)); }));
    connect(m_nak, &QPushButton::clicked, this, guarded([this] { enviarSerial(std::string(1, SERIAL_NAK)); }));
}

// Builds the card group. The command list is left empty here because its items are translated
// texts, which Retraduzir adds.
void TSecaoSerialCartao::criarCartao()
{
    m_grupoCartao = new QGroupBox(this);
    m_grupoCartao->setObjectName(QStringLiteral("grpComandoMiFARE"));
    auto* grade = new QGridLayout(m_grupoCartao);
    m_rotuloSerialCartao = new QLabel(m_grupoCartao);
    m_serialCartao = new QLineEdit(QStringLiteral("2"), m_grupoCartao);
    m_serialCartao->setObjectName(QStringLiteral("edtSerialMiFARE"));
    m_rotuloComandoCartao = new QLabel(m_grupoCartao);
    m_comandoCartao = new QComboBox(m_grupoCartao);
    m_comandoCartao->setObjectName(QStringLiteral("cboComandoMiFARE"));
    m_comandoCartao->setEditable(true);
    m_rotuloBloco = new QLabel(m_grupoCartao);
    m_bloco = new QComboBox(m_grupoCartao);
    m_bloco->setObjectName(QStringLiteral("cboBlocoMiFARE"));
    // The list offers blocks 0 to 15, but another number can be typed; enviarCartao passes on the
    // text, so typed and chosen blocks take the same path.
    m_bloco->setEditable(true);
    for (int i = 0; i <= 15; ++i)
        m_bloco->addItem(QString::number(i));
    m_rotuloChave = new QLabel(m_grupoCartao);
    m_tipoChave = new QComboBox(m_grupoCartao);
    m_tipoChave->setObjectName(QStringLiteral("cboTipoChaveMiFARE"));
    m_tipoChave->addItems({QStringLiteral("A"), QStringLiteral("B")});
    // The key starts as the CHAVE_MIFARE_FABRICA constant and can be overwritten before sending.
    m_chave = new QLineEdit(QString::fromLatin1(CHAVE_MIFARE_FABRICA), m_grupoCartao);
    m_chave->setObjectName(QStringLiteral("edtChaveMiFARE"));
    m_rotuloCartao = new QLabel(m_grupoCartao);
    m_cartao = new QLineEdit(QStringLiteral("00000000"), m_grupoCartao);
    m_cartao->setObjectName(QStringLiteral("edtNumSerieCartaoMiFARE"));
    m_rotuloDados = new QLabel(m_grupoCartao);
    m_dados = new QLineEdit(m_grupoCartao);
    m_dados->setObjectName(QStringLiteral("edtDadosGravarCartao"));
    m_dados->setMaxLength(16);
    m_enviarCartao = new QPushButton(m_grupoCartao);
    m_enviarCartao->setObjectName(QStringLiteral("btnEnviarMiFARE"));

    grade->addWidget(m_rotuloSerialCartao, 0, 0);
    grade->addWidget(m_serialCartao, 0, 1);
    grade->addWidget(m_rotuloComandoCartao, 1, 0);
    grade->addWidget(m_comandoCartao, 1, 1, 1, 2);
    grade->addWidget(m_rotuloBloco, 2, 0);
    grade->addWidget(m_bloco, 2, 1);
    grade->addWidget(m_rotuloChave, 3, 0);
    grade->addWidget(m_tipoChave, 3, 1);
    grade->addWidget(m_chave, 3, 2);
    grade->addWidget(m_rotuloCartao, 4, 0);
    grade->addWidget(m_cartao, 4, 1, 1, 2);
    grade->addWidget(m_rotuloDados, 5, 0);
    grade->addWidget(m_dados, 5, 1, 1, 2);
    grade->addWidget(m_enviarCartao, 6, 2);

    connect(m_enviarCartao, &QPushButton::clicked, this, guarded([this] { enviarCartao(); }));
}

// Called at the end of construction and again on a language change. The first time the command
// list is empty, so index 1, "1 - Ler", becomes the starting command.
void TSecaoSerialCartao::Retraduzir()
{
    m_grupoSerial->setTitle(tr("Enviar comando serial"));
    m_rotuloPorta->setText(tr("Serial:"));
    m_rotuloComando->setText(tr("Comando:"));
    m_enviar->setText(tr("Enviar"));
    m_ack->setText(tr("Enviar Ack"));
    m_nak->setText(tr("Enviar Nak"));

    m_grupoCartao->setTitle(tr("Enviar comando MiFARE"));
    m_rotuloSerialCartao->setText(tr("Serial:"));
    m_rotuloComandoCartao->setText(tr("Comando:"));
    // The items keep their place; a language change must not change the command chosen.
    const int escolhido = m_comandoCartao->count() ? m_comandoCartao->currentIndex() : 1;
    // Clearing drops the selection and the text of the editable combo, so the index has to be
    // saved before this and restored after the items are added.
    m_comandoCartao->clear();
    m_comandoCartao->addItems({tr("0 - Cancelar"), tr("1 - Ler"), tr("2 - Gravar")});
    // Works because the translated items are added in the same order, which also keeps each index
    // equal to the number at the start of its item.
    m_comandoCartao->setCurrentIndex(escolhido);
    m_rotuloBloco->setText(tr("Bloco:"));
    m_rotuloChave->setText(tr("Chave:"));
    m_rotuloCartao->setText(tr("Cartão:"));
    m_rotuloDados->setText(tr("Dados:"));
    m_enviarCartao->setText(tr("Enviar"));
}

void TSecaoSerialCartao::AoAtivar()
{
    // The VT-R1's reader group is the short one, without data to write.
    const int modelo = m_contexto.Estado().modelo & 0x7F;
    // The label and its edit are switched together. The mask drops the model's top bit, so 0x01
    // and 0x81 both hide them, while the rest of the group stays visible on every model.
    m_rotuloDados->setVisible(modelo != 1);
    m_dados->setVisible(modelo != 1);
}

// Follows cards from the contactless reader only. Other kinds, other notification types and other
// readers leave the field alone, and so does a card report without bytes, which would otherwise
// blank it.
void TSecaoSerialCartao::AoNotificar(const TNotificacao& notificacao)
{
    if (notificacao.kind() != KIND_NOTIFICACAO) return;
    const auto n = notificacao.objectAs<TNotificacaoVTR1>();
    // The null test has to come first, since the remaining conditions read fields of the object.
    if (!n || n->Tipo != NOTIF_CARTAO || n->TipoLeitor != LEITOR_MIFARE || n->BytesCartao.empty()) return;
    // Each byte becomes two uppercase hex digits in the order received, padded with a zero: the
    // bytes 0x0A and 0x3F give "0A3F". Without the padding, the boundaries between bytes would be
    // lost.
    QString texto;
    for (const std::uint8_t b : n->BytesCartao)
        texto += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    // Overwrites a number typed by hand, so the field holds the card reported last.
    m_cartao->setText(texto);
}

// Common end of the three serial buttons. Nothing is parsed or sent if the communication check
// fails, and the bytes are handed over as received, with no terminator added here.
void TSecaoSerialCartao::enviarSerial(const std::string& dados)
{
    if (!m_contexto.VerificarComunicacao()) return;
    // The port is read at each press, so an edit takes effect at once. The limits match the 16-bit
    // type, and the cast cuts nothing within them.
    const auto porta = static_cast<std::uint16_t>(LerInteiroCampo(m_porta->text().toStdString(), 0, 65535));
    m_contexto.Conector().EnviarComandoSerial(porta, dados);
}

// Turns the card fields into one command and sends it. The index 0, 1 or 2 stands for cancel, read
// or write. The combo's index alone would not do, because it can still point to the last chosen
// item after other text has been typed; text that matches no item is passed as -1.
void TSecaoSerialCartao::enviarCartao()
{
    // A typed command that is not one of the items counts as no command.
    const int indice =
        m_comandoCartao->findText(m_comandoCartao->currentText()) >= 0 ? m_comandoCartao->currentIndex() : -1;
    // Declared outside the try block so that sending comes after it: the catch covers errors in
    // the fields, not those raised while talking to the device.
    ComandoCartao comando;
    try {
        comando = LerComandoCartao(m_serialCartao->text().toStdString(), indice, m_bloco->currentText().toStdString(),
                                   m_cartao->text().toStdString(), m_tipoChave->currentText().toStdString(),
                                   m_chave->text().toStdString());
    } catch (const EEntradaTestes& e) {
        // The exception's text is the lookup key, so a message is translated only if it is listed
        // in MENSAGENS under this context; otherwise it appears as thrown. Nothing has been sent
        // at this point.
        showMessage(m_contexto.Janela(), QCoreApplication::translate("zeda::TSecaoSerialCartao", e.what()));
        return;
    }
    EnviarComandoCartao(m_contexto.Conector(), comando);
}

}  // namespace zeda
