// The numbered configurations and status words of the configuration page
// (see TSecaoConfiguracao.h).

#include "ui/tests/TSecaoConfiguracao.h"

#include "app/CatalogoConfiguracao.h"
#include "app/PaginaConfiguracao.h"
#include "protocol/RegistrosComando.h"
#include "protocol/TConectorVTR1.h"
#include "support/Format.h"
#include "ui/common/Mensagens.h"
#include "ui/common/TFormExpandeOpcoes.h"
#include "ui/main/TFormConfiguracoes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace zeda {

namespace {

// The combo offers the numbers 1 to this one.
constexpr int NUM_CONFIGURACOES_TESTES = 17;
constexpr int INTERVALO_COMBO_MS = 50;

// A strict integer of an edit (decimal, or hexadecimal after "$").
std::uint16_t inteiroEstrito(const QLineEdit* edit)
{
    std::int64_t v = 0;
    // Negative numbers are let in as the signed reading of a 16-bit word: -32768 to 65535 passes,
    // 70000 is refused. Blanks around the number are ignored, but the message quotes the text as
    // typed.
    if (!LerInteiro(edit->text().trimmed().toStdString(), v) || v < -0x8000 || v > 0xFFFF) {
        throw std::runtime_error(
            formatMessage(QCoreApplication::translate("zeda::TSecaoConfiguracao", "'%s' não é um valor inteiro válido"),
                          {edit->text().toStdString()})
                .toStdString());
    }
    // Keeps the low 16 bits, so -1 becomes 65535 and -32768 becomes 32768.
    return static_cast<std::uint16_t>(v & 0xFFFF);
}

// Writes both forms of one value; 16 gives "16" and "0010". The decimal edit is set explicitly
// because espelharHexa leaves it alone while it has the focus, and an unchanged hexadecimal text
// sends no signal at all.
void mostrarValor(QLineEdit* decimal, QLineEdit* hexa, std::uint16_t valor)
{
    decimal->setText(QString::number(valor));
    hexa->setText(QString::fromStdString(Format("%.4x", {static_cast<unsigned>(valor)})));
}

QPushButton* botaoExpandir(QWidget* pai, const char* nome)
{
    auto* b = new QPushButton(QStringLiteral("..."), pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setFixedWidth(28);
    return b;
}

}  // namespace

// Builds the widgets and layouts only. Captions are left empty, the configuration list is filled
// by preencherItensConfiguracao and the signals are joined by conectarNumerico, which needs the
// pointers set here and so must run later. The panel belongs to the section; the caller places it.
QWidget* TSecaoConfiguracao::criarNumerico()
{
    auto* painel = new QWidget(this);
    painel->setObjectName(QStringLiteral("pnlNumerico"));

    m_grpNumericas = new QGroupBox(painel);
    m_grpNumericas->setObjectName(QStringLiteral("grpConfigNumericas"));
    m_lblNumero = new QLabel(m_grpNumericas);
    m_cboNumConfiguracao = new QComboBox(m_grpNumericas);
    m_cboNumConfiguracao->setObjectName(QStringLiteral("cboNumConfiguracao"));
    // Editable, so a number can be typed as well as chosen. That is why numeroConfiguracao reads
    // the text and not the index.
    m_cboNumConfiguracao->setEditable(true);
    // Keeps Enter from adding the typed text to the list as a new item.
    m_cboNumConfiguracao->setInsertPolicy(QComboBox::NoInsert);
    m_lblDescricaoConfiguracao = new QLabel(m_grpNumericas);
    m_lblDescricaoConfiguracao->setObjectName(QStringLiteral("lblDescricaoConfiguracao"));
    m_lblDecimal = new QLabel(m_grpNumericas);
    m_edtConfiguracaoValor = new QLineEdit(m_grpNumericas);
    m_edtConfiguracaoValor->setObjectName(QStringLiteral("edtConfiguracaoValor"));
    m_lblHexa = new QLabel(m_grpNumericas);
    m_edtConfiguracaoValorHexa = new QLineEdit(m_grpNumericas);
    m_edtConfiguracaoValorHexa->setObjectName(QStringLiteral("edtConfiguracaoValorHexa"));
    m_btnLerConfiguracao = new QPushButton(m_grpNumericas);
    m_btnLerConfiguracao->setObjectName(QStringLiteral("btnLerConfiguracao"));
    m_btnAlterarConfiguracao = new QPushButton(m_grpNumericas);
    m_btnAlterarConfiguracao->setObjectName(QStringLiteral("btnAlterarConfiguracao"));
    m_chkConfiguracaoPermanente = new QCheckBox(m_grpNumericas);
    m_chkConfiguracaoPermanente->setObjectName(QStringLiteral("chkConfiguracaoPermanente"));
    m_btnExpandirConfiguracao = botaoExpandir(m_grpNumericas, "btnExpandirConfiguracao");
    m_btnTodas = new QPushButton(m_grpNumericas);
    m_btnTodas->setObjectName(QStringLiteral("btnTodas"));
    auto* numericas = new QGridLayout(m_grpNumericas);
    numericas->addWidget(m_lblNumero, 0, 0);
    numericas->addWidget(m_cboNumConfiguracao, 0, 1);
    numericas->addWidget(m_lblDecimal, 0, 2);
    numericas->addWidget(m_edtConfiguracaoValor, 0, 3);
    numericas->addWidget(m_lblHexa, 0, 4);
    numericas->addWidget(m_edtConfiguracaoValorHexa, 0, 5);
    numericas->addWidget(m_btnExpandirConfiguracao, 0, 6);
    numericas->addWidget(m_lblDescricaoConfiguracao, 1, 1, 1, 6);
    auto* acoes = new QHBoxLayout;
    acoes->addWidget(m_btnLerConfiguracao);
    acoes->addWidget(m_btnAlterarConfiguracao);
    acoes->addWidget(m_chkConfiguracaoPermanente);
    acoes->addStretch();
    acoes->addWidget(m_btnTodas);
    numericas->addLayout(acoes, 2, 0, 1, 7);
    // Column 7 holds no widget; it takes the spare width so that the edits stay together on the
    // left.
    numericas->setColumnStretch(7, 1);

    m_grpStatus = new QGroupBox(painel);
    m_grpStatus->setObjectName(QStringLiteral("grpStatus"));
    m_lblNumeroStatus = new QLabel(m_grpStatus);
    m_cboNumStatus = new QComboBox(m_grpStatus);
    m_cboNumStatus->setObjectName(QStringLiteral("cboNumStatus"));
    // statusAlterado, lerStatus and expandirStatus turn these texts back into the status number,
    // so they must remain plain integers.
    m_cboNumStatus->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    m_lblDescricaoStatus = new QLabel(m_grpStatus);
    m_lblDescricaoStatus->setObjectName(QStringLiteral("lblDescricaoStatus"));
    m_btnLerStatus = new QPushButton(m_grpStatus);
    m_btnLerStatus->setObjectName(QStringLiteral("btnLerStatus"));
    m_lblStatusDecimal = new QLabel(m_grpStatus);
    m_edtStatusValor = new QLineEdit(m_grpStatus);
    m_edtStatusValor->setObjectName(QStringLiteral("edtStatusValor"));
    m_lblStatusHexa = new QLabel(m_grpStatus);
    m_edtStatusValorHexa = new QLineEdit(m_grpStatus);
    m_edtStatusValorHexa->setObjectName(QStringLiteral("edtStatusValorHexa"));
    m_lblMascara = new QLabel(m_grpStatus);
    // The two mask edits start with the same value in both forms, so that the first lerStatus has
    // a number to parse.
    m_edtStatusMascara = new QLineEdit(QStringLiteral("0"), m_grpStatus);
    m_edtStatusMascara->setObjectName(QStringLiteral("edtStatusMascara"));
    m_lblMascaraHexa = new QLabel(m_grpStatus);
    m_edtStatusMascaraHexa = new QLineEdit(QStringLiteral("0000"), m_grpStatus);
    m_edtStatusMascaraHexa->setObjectName(QStringLiteral("edtStatusMascaraHexa"));
    m_btnExpandirStatus = botaoExpandir(m_grpStatus, "btnExpandirStatus");
    m_btnExpandirMascara = botaoExpandir(m_grpStatus, "btnExpandirMascara");
    m_btnRedetectarLeitores = new QPushButton(m_grpStatus);
    m_btnRedetectarLeitores->setObjectName(QStringLiteral("btnRedetectarLeitores"));
    // A hidden widget takes no room in the grid, so the last row stays collapsed until the button
    // is shown.
    m_btnRedetectarLeitores->hide();
    auto* status = new QGridLayout(m_grpStatus);
    status->addWidget(m_lblNumeroStatus, 0, 0);
    status->addWidget(m_cboNumStatus, 0, 1);
    status->addWidget(m_lblDescricaoStatus, 0, 2);
    status->addWidget(m_btnLerStatus, 0, 3);
    status->addWidget(m_lblStatusDecimal, 1, 0);
    status->addWidget(m_edtStatusValor, 1, 1);
    status->addWidget(m_lblStatusHexa, 1, 2);
    status->addWidget(m_edtStatusValorHexa, 1, 3);
    status->addWidget(m_btnExpandirStatus, 1, 4);
    status->addWidget(m_lblMascara, 2, 0);
    status->addWidget(m_edtStatusMascara, 2, 1);
    status->addWidget(m_lblMascaraHexa, 2, 2);
    status->addWidget(m_edtStatusMascaraHexa, 2, 3);
    status->addWidget(m_btnExpandirMascara, 2, 4);
    status->addWidget(m_btnRedetectarLeitores, 3, 0, 1, 5);
    status->setColumnStretch(5, 1);
    m_cboNumConfiguracao->setMinimumWidth(260);
    m_cboNumStatus->setMaximumWidth(80);
    for (QLineEdit* e : {m_edtConfiguracaoValor, m_edtConfiguracaoValorHexa, m_edtStatusValor, m_edtStatusValorHexa,
                         m_edtStatusMascara, m_edtStatusMascaraHexa}) {
        e->setMaximumWidth(120);
    }

    auto* layout = new QVBoxLayout(painel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grpNumericas);
    layout->addWidget(m_grpStatus);
    layout->addStretch();

    m_tmrCombo = new QTimer(this);
    m_tmrCombo->setObjectName(QStringLiteral("tmrCombo"));
    // One shot for each choice; starting it again before it fires restarts the interval.
    m_tmrCombo->setSingleShot(true);
    m_tmrCombo->setInterval(INTERVALO_COMBO_MS);
    return painel;
}

// Joins the signals. The decimal edits use textEdited, which only typing sends; the hexadecimal
// edits use textChanged, which setText sends too. A value written into a hexadecimal edit by code
// thus reaches the decimal one, while code writing the decimal edit causes no echo.
void TSecaoConfiguracao::conectarNumerico()
{
    // Sent for changes made by code as well, so it only refreshes the description and never talks
    // to the device.
    connect(m_cboNumConfiguracao, &QComboBox::currentIndexChanged, this, [this] { numeroAlterado(); });
    // Sent only when the user picks an item, also when it is the current one again. In that case
    // the index does not change, so numeroAlterado has to be called here too. The value is read
    // only while communication is active.
    connect(m_cboNumConfiguracao, &QComboBox::activated, this, guarded([this] {
                numeroAlterado();
                m_tmrCombo->start();
                if (m_contexto.Estado().ativo) lerConfiguracao();
            }));
    connect(m_tmrCombo, &QTimer::timeout, this, [this] {
        // Puts the cursor at the start a moment after the choice, so a long item shows its number
        // and not its tail. lineEdit is null for a combo that is not editable.
        if (QLineEdit* edit = m_cboNumConfiguracao->lineEdit()) edit->setCursorPosition(0);
    });
    connect(m_btnLerConfiguracao, &QPushButton::clicked, this, guarded([this] { lerConfiguracao(); }));
    connect(m_btnAlterarConfiguracao, &QPushButton::clicked, this, guarded([this] { alterarConfiguracao(); }));
    connect(m_edtConfiguracaoValor, &QLineEdit::textEdited, this,
            [this] { espelharDecimal(m_edtConfiguracaoValor, m_edtConfiguracaoValorHexa); });
    connect(m_edtConfiguracaoValorHexa, &QLineEdit::textChanged, this,
            [this] { espelharHexa(m_edtConfiguracaoValorHexa, m_edtConfiguracaoValor); });
    connect(m_btnExpandirConfiguracao, &QPushButton::clicked, this, guarded([this] { expandirConfiguracao(); }));
    connect(m_btnTodas, &QPushButton::clicked, this, guarded([this] { abrirTodas(); }));

    connect(m_cboNumStatus, &QComboBox::currentIndexChanged, this, [this] { statusAlterado(); });
    // The same split as for the configurations: a change by code refreshes the texts, a choice by
    // the user also reads the word from the device.
    connect(m_cboNumStatus, &QComboBox::activated, this, guarded([this] {
                statusAlterado();
                if (m_contexto.Estado().ativo) lerStatus();
            }));
    connect(m_btnLerStatus, &QPushButton::clicked, this, guarded([this] { lerStatus(); }));
    connect(m_edtStatusValorHexa, &QLineEdit::textChanged, this,
            [this] { espelharHexa(m_edtStatusValorHexa, m_edtStatusValor); });
    connect(m_edtStatusValor, &QLineEdit::textEdited, this,
            [this] { espelharDecimal(m_edtStatusValor, m_edtStatusValorHexa); });
    connect(m_edtStatusMascara, &QLineEdit::textEdited, this,
            [this] { espelharDecimal(m_edtStatusMascara, m_edtStatusMascaraHexa); });
    connect(m_edtStatusMascaraHexa, &QLineEdit::textChanged, this,
            [this] { espelharHexa(m_edtStatusMascaraHexa, m_edtStatusMascara); });
    // One handler serves value and mask; the edit passed in decides which of them is expanded.
    connect(m_btnExpandirStatus, &QPushButton::clicked, this,
            guarded([this] { expandirStatus(m_edtStatusValorHexa); }));
    connect(m_btnExpandirMascara, &QPushButton::clicked, this,
            guarded([this] { expandirStatus(m_edtStatusMascaraHexa); }));
    connect(m_btnRedetectarLeitores, &QPushButton::clicked, this, guarded([this] { redetectarLeitores(); }));
}

void TSecaoConfiguracao::preencherItensConfiguracao()
{
    // An empty combo has index -1, which becomes 0 so that the first filling selects the first
    // item.
    const int atual = std::max(0, m_cboNumConfiguracao->currentIndex());
    // clear, addItem and setCurrentIndex would each be able to trigger numeroAlterado on a
    // half-filled list. Because the signals are held back, the description label is not refreshed
    // here; that takes a separate call of numeroAlterado.
    const QSignalBlocker bloqueio(m_cboNumConfiguracao);
    m_cboNumConfiguracao->clear();
    for (int n = 1; n <= NUM_CONFIGURACOES_TESTES; ++n) {
        // The number leads each item, since numeroConfiguracao recovers it from the text.
        m_cboNumConfiguracao->addItem(QString::fromStdString(
            Format("%.2d - %s", {n, NomeConfiguracao(n, JanelaCatalogo::Testes)})));
    }
    m_cboNumConfiguracao->setCurrentIndex(atual);
}

int TSecaoConfiguracao::numeroConfiguracao() const
{
    return NumeroDoItem(m_cboNumConfiguracao->currentText().toStdString());
}

void TSecaoConfiguracao::numeroAlterado()
{
    const int n = numeroConfiguracao();
    m_lblDescricaoConfiguracao->setText(QString::fromStdString(NomeConfiguracao(n, JanelaCatalogo::Testes)));
    m_btnExpandirConfiguracao->setEnabled(OfereceOpcoes(n, JanelaCatalogo::Testes));
    // The list reaches from the combo's left edge to the decimal edit's.
    const int largura = m_edtConfiguracaoValor->x() - m_cboNumConfiguracao->x();
    if (largura > m_cboNumConfiguracao->width()) m_cboNumConfiguracao->view()->setMinimumWidth(largura);
}

QString TSecaoConfiguracao::descricaoStatus(int n) const
{
    switch (n) {
    case 1:
        return tr("Sistema");
    case 2:
        return tr("Display");
    case 4:
        return tr("Captura");
    default:
        return QStringLiteral("???");
    }
}

void TSecaoConfiguracao::statusAlterado()
{
    const int n = m_cboNumStatus->currentText().toInt();
    m_lblDescricaoStatus->setText(descricaoStatus(n));
    // Value and mask describe the bits of the same word, so both buttons follow the same test.
    m_btnExpandirStatus->setEnabled(OfereceOpcoesStatus(n));
    m_btnExpandirMascara->setEnabled(OfereceOpcoesStatus(n));
}

// A text that cannot be converted empties the hexadecimal edit. That sends textChanged and calls
// espelharHexa, whose focus test then keeps the user's unfinished decimal text from being wiped.
void TSecaoConfiguracao::espelharDecimal(QLineEdit* decimal, QLineEdit* hexa)
{
    const std::optional<std::string> texto = DecimalParaHexa(decimal->text().toStdString());
    hexa->setText(texto ? QString::fromStdString(*texto) : QString());
}

void TSecaoConfiguracao::espelharHexa(QLineEdit* hexa, QLineEdit* decimal)
{
    // Only the user's own typing in the decimal edit comes back here.
    if (decimal->hasFocus()) return;
    const std::optional<std::string> texto = HexaParaDecimal(hexa->text().toStdString());
    // Unreadable hexadecimal text empties the decimal edit, so an old number cannot remain there
    // and be sent by alterarConfiguracao. setText sends no textEdited, so the mirroring stops
    // here.
    decimal->setText(texto ? QString::fromStdString(*texto) : QString());
}

// Reads the chosen configuration and overwrites both edits, including a value typed but not yet
// sent.
void TSecaoConfiguracao::lerConfiguracao()
{
    if (!m_contexto.VerificarComunicacao()) return;
    const int n = numeroConfiguracao();
    const ValorConfiguracao v = m_contexto.Conector().LerConfiguracao(static_cast<std::uint16_t>(n));
    mostrarValor(m_edtConfiguracaoValor, m_edtConfiguracaoValorHexa, v.Valor);
}

void TSecaoConfiguracao::alterarConfiguracao()
{
    if (!m_contexto.VerificarComunicacao()) return;
    const int n = numeroConfiguracao();
    // Only the decimal edit is read; the hexadecimal one counts through the mirroring. A bad
    // number throws here, before anything is sent to the device.
    const std::uint16_t valor = inteiroEstrito(m_edtConfiguracaoValor);
    m_contexto.Conector().AlterarConfiguracao(static_cast<std::uint16_t>(n), valor,
                                              m_chkConfiguracaoPermanente->isChecked() ? FLAG_PERMANENTE
                                                                                        : FLAG_ATE_REINICIAR);
}

void TSecaoConfiguracao::expandirConfiguracao()
{
    const int n = numeroConfiguracao();
    const TEstadoTestes& estado = m_contexto.Estado();
    // The hexadecimal edit is handed over because a text set there reaches the decimal edit
    // through textChanged. The model is passed without its top bit: 0x85 goes in as 0x05.
    TFormExpandeOpcoes::mostrar(QString::fromStdString(NomeConfiguracao(n, JanelaCatalogo::Testes)),
                                m_edtConfiguracaoValorHexa,
                                OpcoesConfiguracao(n, estado.modelo & 0x7F, estado.versao));
}

// Sends the status number together with the mask and shows the word that comes back. The mask is
// parsed first, so a bad one throws before the request is made.
void TSecaoConfiguracao::lerStatus()
{
    if (!m_contexto.VerificarComunicacao()) return;
    const int n = m_cboNumStatus->currentText().toInt();
    const std::uint16_t mascara = inteiroEstrito(m_edtStatusMascara);
    const std::uint16_t v = m_contexto.Conector().LerStatus(static_cast<std::uint16_t>(n), mascara);
    mostrarValor(m_edtStatusValor, m_edtStatusValorHexa, v);
}

// The options depend on the status number and the device's version; unlike for the configurations,
// the model is not used.
void TSecaoConfiguracao::expandirStatus(QLineEdit* hexa)
{
    const int n = m_cboNumStatus->currentText().toInt();
    TFormExpandeOpcoes::mostrar(descricaoStatus(n), hexa, OpcoesStatus(n, m_contexto.Estado().versao));
}

void TSecaoConfiguracao::abrirTodas()
{
    // The window takes a list of devices; here it gets just the one this test window is working
    // with, by serial number and address.
    TFormConfiguracoes::executar(
        {DispositivoConfiguracao{m_contexto.NumSerieTexto().toStdString(), m_contexto.EnderecoTexto().toStdString()}},
        window());
}

void TSecaoConfiguracao::redetectarLeitores()
{
    if (!m_contexto.VerificarComunicacao()) return;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor when the block ends, also if the command throws. The block closes
        // before the message, so the user does not answer it under a wait cursor.
        struct Restaurar {
            ~Restaurar() { QApplication::restoreOverrideCursor(); }
        } restaurar;
        m_contexto.Conector().RedetectarLeitores();
    }
    showMessage(window(), tr("Leitores redetectados."));
}

}  // namespace zeda
