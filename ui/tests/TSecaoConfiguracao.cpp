#include "ui/tests/TSecaoConfiguracao.h"

#include "app/PaginaConfiguracao.h"
#include "protocol/RegistrosComando.h"
#include "protocol/TConectorVTR1.h"
#include "protocol/wire/TiposVXS.h"
#include "ui/common/Mensagens.h"
#include "ui/tests/RotinasTestes.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <sstream>

namespace zeda {

namespace {

// Starting width in pixels of both grid columns; the new-option field copies the current width of
// the first one when its bar opens.
constexpr int LARGURA_COLUNA_GRADE = 210;

// A button's caption for the length of an action, restored however it ends.
class LegendaDurante {
public:
    // The button is borrowed and must outlive this object. With desabilitar set, the destructor
    // enables the button again whatever its state was before, so an action that itself decides
    // whether the button stays enabled has to pass false.
    LegendaDurante(QPushButton* botao, const QString& durante, QString depois, bool desabilitar)
        : m_botao(botao), m_depois(std::move(depois)), m_desabilitar(desabilitar)
    {
        m_botao->setText(durante);
        if (m_desabilitar) m_botao->setEnabled(false);
        // The action runs inside the same event handler, so a scheduled paint would wait until it
        // had ended; repaint shows the new caption at once.
        m_botao->repaint();
    }
    ~LegendaDurante()
    {
        m_botao->setText(m_depois);
        if (m_desabilitar) m_botao->setEnabled(true);
    }
    LegendaDurante(const LegendaDurante&) = delete;
    LegendaDurante& operator=(const LegendaDurante&) = delete;

private:
    QPushButton* m_botao;
    QString m_depois;
    bool m_desabilitar;
};

// Whether such buttons exclude one another is left to the caller: the view buttons are put in a
// QButtonGroup, the two mode buttons are not.
QToolButton* botaoAlternar(QWidget* pai, const char* nome)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setCheckable(true);
    return b;
}

}  // namespace

// criarControles has to come first, because conectar and traduzirTextos dereference the widgets it
// makes. The page starts in the text view; AoAtivar chooses the view again for the device's model.
TSecaoConfiguracao::TSecaoConfiguracao(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secaoConfiguracao"));
    criarControles();
    conectar();
    conectarNumerico();
    traduzirTextos();
    preencherItensConfiguracao();
    numeroAlterado();
    statusAlterado();
    mostrarVisao(Visao::Editor);
}

void TSecaoConfiguracao::criarControles()
{
    // Top bar: the file group, the view buttons, the operating mode.
    m_barraSuperior = new QWidget(this);
    m_barraSuperior->setObjectName(QStringLiteral("pnlBarraConfiguracao"));
    m_grpArquivoCA = new QGroupBox(m_barraSuperior);
    m_grpArquivoCA->setObjectName(QStringLiteral("grpArquivoCA"));
    m_btnLerCA = new QPushButton(m_grpArquivoCA);
    m_btnLerCA->setObjectName(QStringLiteral("btnLerCA"));
    m_btnSalvarCA = new QPushButton(m_grpArquivoCA);
    m_btnSalvarCA->setObjectName(QStringLiteral("btnSalvarCA"));
    // Enabled once the text differs from what was last read or sent: by typing, by a value set in
    // the grid or by an option removed there. A completed read or save disables it again.
    m_btnSalvarCA->setEnabled(false);
    m_btnOutroCA = new QPushButton(m_grpArquivoCA);
    m_btnOutroCA->setObjectName(QStringLiteral("btnOutroCA"));
    auto* arquivo = new QHBoxLayout(m_grpArquivoCA);
    arquivo->addWidget(m_btnLerCA);
    arquivo->addWidget(m_btnSalvarCA);
    arquivo->addWidget(m_btnOutroCA);

    m_btnVerEditor = botaoAlternar(m_barraSuperior, "btnVerEditor");
    m_btnVerGrade = botaoAlternar(m_barraSuperior, "btnVerGrade");
    m_btnVerNumericas = botaoAlternar(m_barraSuperior, "btnVerNumericas");
    m_grupoVisoes = new QButtonGroup(this);
    // The ids are the Visao values themselves, which lets the idClicked slot cast the id straight
    // back to a Visao. The group is exclusive by default, so one view button is down at a time.
    m_grupoVisoes->addButton(m_btnVerEditor, static_cast<int>(Visao::Editor));
    m_grupoVisoes->addButton(m_btnVerGrade, static_cast<int>(Visao::Grade));
    m_grupoVisoes->addButton(m_btnVerNumericas, static_cast<int>(Visao::Numericas));

    m_grpModoOperacao = new QGroupBox(m_barraSuperior);
    m_grpModoOperacao->setObjectName(QStringLiteral("grpModoOperacao"));
    // These two are kept out of an exclusive group because both must be able to be up at once,
    // which is how the page shows that the mode is not known.
    m_btnModoOffLine = botaoAlternar(m_grpModoOperacao, "btnModoOffLine");
    m_btnModoOnLine = botaoAlternar(m_grpModoOperacao, "btnModoOnLine");
    m_btnLerModo = new QPushButton(m_grpModoOperacao);
    m_btnLerModo->setObjectName(QStringLiteral("btnLerModo"));
    auto* modo = new QHBoxLayout(m_grpModoOperacao);
    modo->addWidget(m_btnModoOffLine);
    modo->addWidget(m_btnModoOnLine);
    modo->addWidget(m_btnLerModo);

    auto* barra = new QHBoxLayout(m_barraSuperior);
    barra->setContentsMargins(0, 0, 0, 0);
    barra->addWidget(m_grpArquivoCA);
    barra->addWidget(m_btnVerEditor);
    barra->addWidget(m_btnVerGrade);
    barra->addWidget(m_btnVerNumericas);
    barra->addStretch();
    barra->addWidget(m_grpModoOperacao);

    // Named options.
    m_grpOpcoes = new QGroupBox(this);
    m_grpOpcoes->setObjectName(QStringLiteral("grpOpcoes"));
    m_lblOpcaoNome = new QLabel(m_grpOpcoes);
    m_cboOpcaoNome = new QComboBox(m_grpOpcoes);
    m_cboOpcaoNome->setObjectName(QStringLiteral("cboOpcaoNome"));
    m_cboOpcaoNome->setEditable(true);
    m_cboOpcaoNome->addItems({QStringLiteral("AcceptKbd"), QStringLiteral("AutoGrab"), QStringLiteral("Card"),
                              QStringLiteral("Contrast"), QStringLiteral("HBIinterval"), QStringLiteral("HBTimeout"),
                              QStringLiteral("HideTyping "), QStringLiteral("Language"), QStringLiteral("MasterPwd"),
                              QStringLiteral("Mode"), QStringLiteral("MonitorDown"), QStringLiteral("MonitorUp"),
                              QStringLiteral("Printer"), QStringLiteral("RelayTime"), QStringLiteral("SendImage"),
                              QStringLiteral("SendTemplate")});
    m_lblOpcaoValor = new QLabel(m_grpOpcoes);
    m_edtOpcaoValor = new QLineEdit(m_grpOpcoes);
    m_edtOpcaoValor->setObjectName(QStringLiteral("edtOpcaoValor"));
    m_btnLerOpcao = new QPushButton(m_grpOpcoes);
    m_btnLerOpcao->setObjectName(QStringLiteral("btnLerOpcao"));
    m_btnAlterarOpcao = new QPushButton(m_grpOpcoes);
    m_btnAlterarOpcao->setObjectName(QStringLiteral("btnAlterarOpcao"));
    m_chkOpcaoPermanente = new QCheckBox(m_grpOpcoes);
    m_chkOpcaoPermanente->setObjectName(QStringLiteral("chkOpcaoPermanente"));
    m_chkOpcaoEfetivo = new QCheckBox(m_grpOpcoes);
    m_chkOpcaoEfetivo->setObjectName(QStringLiteral("chkOpcaoEfetivo"));
    m_btnObterNomes = new QPushButton(m_grpOpcoes);
    m_btnObterNomes->setObjectName(QStringLiteral("btnObterNomes"));
    m_lblResultadoOpcao = new QLabel(QStringLiteral("--"), m_grpOpcoes);
    m_lblResultadoOpcao->setObjectName(QStringLiteral("lblResultadoOpcao"));
    auto* opcoes = new QHBoxLayout(m_grpOpcoes);
    opcoes->addWidget(m_lblOpcaoNome);
    opcoes->addWidget(m_cboOpcaoNome, 1);
    opcoes->addWidget(m_lblOpcaoValor);
    opcoes->addWidget(m_edtOpcaoValor, 1);
    opcoes->addWidget(m_btnLerOpcao);
    opcoes->addWidget(m_btnAlterarOpcao);
    opcoes->addWidget(m_chkOpcaoPermanente);
    opcoes->addWidget(m_chkOpcaoEfetivo);
    opcoes->addWidget(m_btnObterNomes);
    opcoes->addWidget(m_lblResultadoOpcao);

    // The file as text and as a grid.
    m_memArquivoCA = new QPlainTextEdit(this);
    m_memArquivoCA->setObjectName(QStringLiteral("memArquivoCA"));
    m_pnlGrade = new QWidget(this);
    m_pnlGrade->setObjectName(QStringLiteral("pnlGrade"));
    m_sgrCA = new QTableWidget(1, 2, m_pnlGrade);
    m_sgrCA->setObjectName(QStringLiteral("sgrCA"));
    m_sgrCA->setColumnWidth(0, LARGURA_COLUNA_GRADE);
    m_sgrCA->setColumnWidth(1, LARGURA_COLUNA_GRADE);
    m_sgrCA->verticalHeader()->hide();
    // Lets eventFilter see the Delete key in the grid; the name field further down gets the same
    // filter for Enter.
    m_sgrCA->installEventFilter(this);
    m_pnlBotoesGrade = new QWidget(m_pnlGrade);
    m_btnCriarOpcao = new QPushButton(m_pnlBotoesGrade);
    m_btnCriarOpcao->setObjectName(QStringLiteral("btnCriarOpcao"));
    auto* botoesGrade = new QHBoxLayout(m_pnlBotoesGrade);
    botoesGrade->setContentsMargins(0, 0, 0, 0);
    botoesGrade->addWidget(m_btnCriarOpcao);
    botoesGrade->addStretch();
    m_pnlNovaOpcao = new QWidget(m_pnlGrade);
    m_pnlNovaOpcao->setObjectName(QStringLiteral("pnlNovaOpcao"));
    m_lblNovaOpcao = new QLabel(m_pnlNovaOpcao);
    m_edtNomeOpcao = new QLineEdit(m_pnlNovaOpcao);
    m_edtNomeOpcao->setObjectName(QStringLiteral("edtNomeOpcao"));
    m_edtNomeOpcao->installEventFilter(this);
    m_btnAdicionarOpcao = new QPushButton(m_pnlNovaOpcao);
    m_btnAdicionarOpcao->setObjectName(QStringLiteral("btnAdicionarOpcao"));
    m_btnAdicionarOpcao->setEnabled(false);
    m_btnCancelarOpcao = new QPushButton(m_pnlNovaOpcao);
    m_btnCancelarOpcao->setObjectName(QStringLiteral("btnCancelarOpcao"));
    auto* novaOpcao = new QHBoxLayout(m_pnlNovaOpcao);
    novaOpcao->setContentsMargins(0, 0, 0, 0);
    novaOpcao->addWidget(m_lblNovaOpcao);
    novaOpcao->addWidget(m_edtNomeOpcao);
    novaOpcao->addWidget(m_btnAdicionarOpcao);
    novaOpcao->addWidget(m_btnCancelarOpcao);
    novaOpcao->addStretch();
    // Shares its place under the grid with m_pnlBotoesGrade: abrirBarraNovaOpcao and
    // fecharBarraNovaOpcao show one and hide the other.
    m_pnlNovaOpcao->hide();
    auto* grade = new QVBoxLayout(m_pnlGrade);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->addWidget(m_sgrCA, 1);
    grade->addWidget(m_pnlBotoesGrade);
    grade->addWidget(m_pnlNovaOpcao);

    m_pnlNumerico = criarNumerico();

    auto* principal = new QVBoxLayout(this);
    principal->addWidget(m_barraSuperior);
    principal->addWidget(m_grpOpcoes);
    principal->addWidget(m_memArquivoCA, 1);
    principal->addWidget(m_pnlGrade, 1);
    principal->addWidget(m_pnlNumerico, 1);
}

// Slots that reach the device are wrapped in guarded, since connector calls can throw; the
// unwrapped lambdas here touch only widgets and the text.
void TSecaoConfiguracao::conectar()
{
    connect(m_grupoVisoes, &QButtonGroup::idClicked, this,
            guarded([this](int id) { mostrarVisao(static_cast<Visao>(id)); }));
    connect(m_btnLerCA, &QPushButton::clicked, this, guarded([this] { lerArquivo(); }));
    connect(m_btnSalvarCA, &QPushButton::clicked, this, guarded([this] { salvarArquivo(); }));
    connect(m_btnOutroCA, &QPushButton::clicked, this, guarded([this] {
                bool ok = false;
                const QString nome = QInputDialog::getText(window(), tr("Outro arquivo"),
                                                           tr("Nome do arquivo de configuração"), QLineEdit::Normal,
                                                           m_nomeArquivo, &ok);
                // Cancelling the dialog leaves the current file name and text as they are.
                if (ok) usarArquivo(nome);
            }));
    connect(m_memArquivoCA, &QPlainTextEdit::textChanged, this, [this] { editorAlterado(); });
    connect(m_sgrCA, &QTableWidget::itemChanged, this,
            guarded([this](QTableWidgetItem* item) { valorEditadoNaGrade(item); }));
    connect(m_btnCriarOpcao, &QPushButton::clicked, this, [this] { abrirBarraNovaOpcao(); });
    connect(m_edtNomeOpcao, &QLineEdit::textChanged, this, [this](const QString& texto) {
        // A name made of spaces counts as empty. eventFilter relies on this state too when Enter
        // is pressed in the field.
        m_btnAdicionarOpcao->setEnabled(!texto.trimmed().isEmpty());
    });
    connect(m_btnAdicionarOpcao, &QPushButton::clicked, this, [this] { adicionarOpcao(m_edtNomeOpcao->text()); });
    connect(m_btnCancelarOpcao, &QPushButton::clicked, this, [this] { fecharBarraNovaOpcao(); });

    connect(m_btnLerModo, &QPushButton::clicked, this, guarded([this] { lerModo(false); }));
    // Bound to clicked, which setChecked does not emit, so lerModo can move the buttons without
    // sending a mode change to the device.
    connect(m_btnModoOffLine, &QToolButton::clicked, this, guarded([this] { alterarModo(false); }));
    connect(m_btnModoOnLine, &QToolButton::clicked, this, guarded([this] { alterarModo(true); }));

    connect(m_btnLerOpcao, &QPushButton::clicked, this, guarded([this] { lerOpcao(); }));
    connect(m_btnAlterarOpcao, &QPushButton::clicked, this, guarded([this] { alterarOpcao(); }));
    connect(m_btnObterNomes, &QPushButton::clicked, this, guarded([this] { obterNomes(); }));
    // The value and the result shown belong to the previously chosen name, so both are reset when
    // the name changes.
    connect(m_cboOpcaoNome, &QComboBox::currentTextChanged, this, [this] {
        m_edtOpcaoValor->clear();
        m_lblResultadoOpcao->setText(QStringLiteral("--"));
    });
}

void TSecaoConfiguracao::traduzirTextos()
{
    // Derived from m_nomeArquivo on every call, because Retraduzir runs this again after another
    // file may have been chosen. "CA" has a title of its own; another name, say "X", is put into
    // the bracketed title.
    m_grpArquivoCA->setTitle(m_nomeArquivo == QStringLiteral("CA")
                                 ? tr("Arquivo de configuração (CA)")
                                 : formatMessage(tr("Arquivo de configuração(%s)"), {m_nomeArquivo.toStdString()}));
    m_btnLerCA->setText(tr("Ler"));
    m_btnSalvarCA->setText(tr("Salvar"));
    m_btnOutroCA->setText(tr("Outro..."));
    m_btnVerEditor->setText(tr(" &Editor "));
    m_btnVerGrade->setText(tr(" &Grade "));
    m_btnVerNumericas->setText(tr("&Numéricas"));
    m_grpModoOperacao->setTitle(tr("Modo de operação atual"));
    m_btnModoOffLine->setText(tr("Off-line"));
    m_btnModoOffLine->setToolTip(tr("Alterar modo para off-line"));
    m_btnModoOnLine->setText(tr("On-line"));
    m_btnModoOnLine->setToolTip(tr("Alterar modo para on-line"));
    m_btnLerModo->setText(tr("Ler"));
    m_sgrCA->setHorizontalHeaderLabels({tr("Opção"), tr("Valor")});
    m_btnCriarOpcao->setText(tr("&Criar nova opção.."));
    m_lblNovaOpcao->setText(tr("Nova opção:"));
    m_btnAdicionarOpcao->setText(tr("Adicionar"));
    m_btnCancelarOpcao->setText(tr("Cancelar"));
    m_grpOpcoes->setTitle(tr("Opções"));
    m_lblOpcaoNome->setText(tr("Nome:"));
    m_lblOpcaoValor->setText(tr("Valor:"));
    m_btnLerOpcao->setText(tr("Ler"));
    m_btnAlterarOpcao->setText(tr("Alterar"));
    m_chkOpcaoPermanente->setText(tr("Permanente"));
    m_chkOpcaoEfetivo->setText(tr("Efetivo"));
    m_btnObterNomes->setText(tr("Obter nomes"));
    m_grpNumericas->setTitle(tr("Configurações numéricas"));
    m_lblNumero->setText(tr("Número:"));
    m_lblDecimal->setText(tr("Decimal:"));
    m_lblHexa->setText(tr("Hexa:"));
    m_btnLerConfiguracao->setText(tr("Ler"));
    m_btnAlterarConfiguracao->setText(tr("Alterar"));
    m_chkConfiguracaoPermanente->setText(tr("Permanente"));
    m_btnTodas->setText(tr("Todas..."));
    m_grpStatus->setTitle(tr("Status"));
    m_lblNumeroStatus->setText(tr("Número"));
    m_btnLerStatus->setText(tr("Ler"));
    m_lblStatusDecimal->setText(tr("Decimal:"));
    m_lblStatusHexa->setText(tr("Hexa:"));
    m_lblMascara->setText(tr("Máscara:"));
    m_lblMascaraHexa->setText(tr("Hexa:"));
    m_btnRedetectarLeitores->setText(tr("Redetectar leitores"));
    statusAlterado();
}

void TSecaoConfiguracao::Retraduzir()
{
    traduzirTextos();
}

// ---------------------------------------------------------------- hooks

bool TSecaoConfiguracao::conjuntoA() const
{
    // Bit 7 is dropped before comparing, so 0x83 counts as model 3. The set is 3, 4, 5, 7 and 8:
    // the models given the file and operating mode controls.
    const int modelo = m_contexto.Estado().modelo & 0x7F;
    return modelo == 3 || conjuntoB();
}

// The part of conjuntoA that also gets the named options and the button for the numeric view.
// Model 3 is in conjuntoA but not here; model 6 is in neither.
bool TSecaoConfiguracao::conjuntoB() const
{
    const int modelo = m_contexto.Estado().modelo & 0x7F;
    return modelo == 4 || modelo == 5 || modelo == 7 || modelo == 8;
}

void TSecaoConfiguracao::mostrarBotaoNumericas(bool mostrar)
{
    m_btnVerNumericas->setVisible(mostrar);
}

// Fits the page to the model, in three cases. Models in conjuntoB start in the text view with
// options and the numeric button; model 3 starts there without them; any other model gets the
// numeric view, with the top bar hidden so that there is no button to leave it. m_opcoesPermitidas
// has to be set before mostrarVisao, which reads it to decide whether the options group appears.
void TSecaoConfiguracao::AoAtivar()
{
    const bool a = conjuntoA();
    m_barraSuperior->setVisible(a);
    m_grpArquivoCA->setVisible(a);
    m_grpModoOperacao->setVisible(a);
    preencherItensConfiguracao();
    numeroAlterado();
    if (conjuntoB()) {
        m_opcoesPermitidas = true;
        mostrarBotaoNumericas(true);
        mostrarVisao(Visao::Editor);
    } else if ((m_contexto.Estado().modelo & 0x7F) == 3) {
        m_opcoesPermitidas = false;
        mostrarBotaoNumericas(false);
        mostrarVisao(Visao::Editor);
    } else {
        m_opcoesPermitidas = false;
        mostrarBotaoNumericas(false);
        mostrarVisao(Visao::Numericas);
    }
    bool redetectar = false;
    // A connector error while asking counts as "cannot redetect": the button stays hidden and the
    // activation still completes.
    try {
        redetectar = m_contexto.Conector().PodeRedetectarLeitores();
    } catch (const EComunicadorVTR1&) {
    }
    m_btnRedetectarLeitores->setVisible(redetectar);
}

// With both mode buttons up, the next AoMostrarPagina reads the mode afresh instead of keeping
// what was shown for the earlier activation.
void TSecaoConfiguracao::AoDesativar()
{
    m_btnModoOffLine->setChecked(false);
    m_btnModoOnLine->setChecked(false);
    m_tmrCombo->stop();
}

void TSecaoConfiguracao::AoMostrarPagina()
{
    if (!m_contexto.Estado().ativo || !conjuntoA()) return;
    // A button that is down means a mode has already been read or asked for, so returning to the
    // page does not query the device again.
    if (m_btnModoOffLine->isChecked() || m_btnModoOnLine->isChecked()) return;
    try {
        lerModo(true);
    } catch (const std::exception&) {
        // Showing the page reads the mode only as a courtesy.
    }
}

void TSecaoConfiguracao::AoFechar()
{
    m_tmrCombo->stop();
}

// Shows one of the three panels and gives it the keyboard focus. The file group and the options
// group are hidden in the numeric view, and otherwise still depend on the model, so this must run
// again when the model changes.
void TSecaoConfiguracao::mostrarVisao(Visao visao)
{
    // setChecked does not emit idClicked, so calling this from code does not come back in through
    // the slot.
    if (QAbstractButton* b = m_grupoVisoes->button(static_cast<int>(visao))) b->setChecked(true);
    const bool numericas = visao == Visao::Numericas;
    m_memArquivoCA->setVisible(visao == Visao::Editor);
    m_pnlGrade->setVisible(visao == Visao::Grade);
    m_pnlNumerico->setVisible(numericas);
    m_grpArquivoCA->setVisible(!numericas && conjuntoA());
    m_grpOpcoes->setVisible(!numericas && m_opcoesPermitidas && conjuntoB());
    if (visao == Visao::Editor) m_memArquivoCA->setFocus();
    if (visao == Visao::Grade) m_sgrCA->setFocus();
    if (numericas) m_cboNumConfiguracao->setFocus();
}

// ---------------------------------------------------------------- the file

void TSecaoConfiguracao::lerArquivo()
{
    // Receives the file into memory first and replaces the text only once that has succeeded, so a
    // failed transfer leaves the editor and the grid untouched. The grid is then rebuilt from the
    // new text.
    if (!m_contexto.VerificarComunicacao()) return;
    if (!conjuntoA()) return;
    const LegendaDurante legenda(m_btnLerCA, tr("Lendo..."), tr("Ler"), true);
    const CursorOcupado cursor;
    TConectorVTR1& c = m_contexto.Conector();
    c.IniTrans();
    std::ostringstream recebido;
    try {
        try {
            c.ReceberArquivo(recebido, m_nomeArquivo.toStdString());
        } catch (const EComunicadorVTR1& e) {
            // The connector reports an empty file as an error, recognised here by "status 0" in
            // its message. The user is told and the method carries on, loading whatever was
            // received; other errors go to the outer handler.
            if (std::string(e.what()).find("status 0") == std::string::npos) throw;
            showMessage(window(), tr("Arquivo vazio"));
        }
        // setPlainText emits textChanged before it returns. Without the flag, editorAlterado would
        // treat the loaded file as an edit and enable the save button.
        m_reconstruindo = true;
        m_memArquivoCA->setPlainText(QString::fromStdString(DecodificarArquivoCA(recebido.str())));
        m_reconstruindo = false;
        reconstruirGrade();
        m_btnSalvarCA->setEnabled(false);
    } catch (...) {
        // The flag is cleared here as well, since left set it would make editorAlterado ignore all
        // later typing. An error from FimTransf is swallowed so that the first error, the one that
        // explains the failure, is the one rethrown.
        m_reconstruindo = false;
        try {
            c.FimTransf();
        } catch (const EComunicadorVTR1&) {
        }
        throw;
    }
    // Outside the try block, so an error in ending the transfer reaches the caller without
    // FimTransf being called a second time.
    c.FimTransf();
}

// Sends the editor's text under the current file name. Text that is empty or only white space is
// refused before a transfer is opened. On failure the save button stays enabled, so the same text
// can be sent again.
void TSecaoConfiguracao::salvarArquivo()
{
    if (!m_contexto.VerificarComunicacao()) return;
    const QString texto = m_memArquivoCA->toPlainText();
    if (texto.trimmed().isEmpty()) {
        showMessage(window(), tr("Arquivo vazio!"));
        return;
    }
    // Passes false because success disables this button below; with true, the destructor would
    // enable it again on the way out.
    const LegendaDurante legenda(m_btnSalvarCA, tr("Salvando..."), tr("Salvar"), false);
    const CursorOcupado cursor;
    // One line break after every line, as a text file is written.
    std::string bytes;
    // The size announced to the device is taken from this string, so it includes the added line
    // ends: two lines of three single-byte characters give (3 + 2) * 2 = 10.
    for (const std::string& linha : LinhasTexto(texto.toStdString())) bytes += linha + "\r\n";
    std::istringstream origem(bytes);
    TConectorVTR1& c = m_contexto.Conector();
    c.IniTrans();
    try {
        c.EnviarArquivo(origem, m_nomeArquivo.toStdString(), static_cast<std::uint32_t>(bytes.size()));
        m_btnSalvarCA->setEnabled(false);
    } catch (...) {
        try {
            c.FimTransf();
        } catch (const EComunicadorVTR1&) {
        }
        throw;
    }
    c.FimTransf();
    // Reached only after the transfer has ended without error; the mode buttons are then refreshed
    // from the device.
    lerModo(false);
}

// The name is stored before reading, because lerArquivo and later salvarArquivo take the file name
// from m_nomeArquivo.
void TSecaoConfiguracao::usarArquivo(const QString& nome)
{
    m_nomeArquivo = nome;
    m_grpArquivoCA->setTitle(formatMessage(tr("Arquivo de configuração(%s)"), {nome.toStdString()}));
    lerArquivo();
}

// ---------------------------------------------------------------- the grid

void TSecaoConfiguracao::reconstruirGrade()
{
    // Parses the whole text again and replaces every row, so a row added in the grid but not yet
    // given a value disappears. Signals are blocked because filling the cells would otherwise emit
    // itemChanged and send each value back through valorEditadoNaGrade.
    const std::vector<OpcaoCA> opcoes = OpcoesDoArquivoCA(LinhasTexto(m_memArquivoCA->toPlainText().toStdString()));
    const QSignalBlocker bloqueio(m_sgrCA);
    m_sgrCA->clearContents();
    // The grid keeps at least one row: no options give one blank row, three options give three.
    // adicionarOpcao fills the blank row before it appends.
    m_sgrCA->setRowCount(std::max<int>(1, static_cast<int>(opcoes.size())));
    auto celulas = [this](int linha, const QString& nome, const QString& valor) {
        auto* itemNome = new QTableWidgetItem(nome);
        // Names are read-only, since valorEditadoNaGrade uses the name in column 0 to find the
        // option to change.
        itemNome->setFlags(itemNome->flags() & ~Qt::ItemIsEditable);
        m_sgrCA->setItem(linha, 0, itemNome);
        m_sgrCA->setItem(linha, 1, new QTableWidgetItem(valor));
    };
    // Gives row 0 its items even when there are no options; if there are some, the loop replaces
    // them, and setItem deletes the old ones.
    celulas(0, {}, {});
    for (std::size_t i = 0; i < opcoes.size(); ++i) {
        celulas(static_cast<int>(i), QString::fromStdString(opcoes[i].first), QString::fromStdString(opcoes[i].second));
    }
}

// Carries a value typed in the grid into the text. Changes in the name column and rows without a
// name are ignored, as there is no option to set; if DefinirOpcaoCA returns false, the text and
// the save button stay as they are.
void TSecaoConfiguracao::valorEditadoNaGrade(QTableWidgetItem* item)
{
    if (item->column() != 1) return;
    const QTableWidgetItem* itemNome = m_sgrCA->item(item->row(), 0);
    if (itemNome == nullptr || itemNome->text().isEmpty()) return;
    std::vector<std::string> linhas = LinhasTexto(m_memArquivoCA->toPlainText().toStdString());
    if (!DefinirOpcaoCA(linhas, itemNome->text().toStdString(), item->text().toStdString())) return;
    // The grid stays as it is: a new row without a value is not in the text.
    m_reconstruindo = true;
    m_memArquivoCA->setPlainText(QString::fromStdString(JuntarLinhas(linhas)));
    m_reconstruindo = false;
    m_btnSalvarCA->setEnabled(true);
}

void TSecaoConfiguracao::editorAlterado()
{
    if (m_reconstruindo) return;
    m_btnSalvarCA->setEnabled(true);
    // Rebuilds only while the user is typing in the text box. The grid's own edits also change the
    // text, but they set m_reconstruindo and have returned above.
    if (m_memArquivoCA->hasFocus()) reconstruirGrade();
}

void TSecaoConfiguracao::excluirOpcaoDaGrade(int linha)
{
    // There is no item when no row is current (row -1), and then nothing is asked or removed.
    const QTableWidgetItem* itemNome = m_sgrCA->item(linha, 0);
    if (itemNome == nullptr) return;
    const QString nome = itemNome->text();
    if (!ConfirmarTestes(tr("Excluir opção ") + QLatin1Char('"') + nome + QStringLiteral("\"?"))) return;
    std::vector<std::string> linhas = LinhasTexto(m_memArquivoCA->toPlainText().toStdString());
    if (RemoverOpcaoCA(linhas, nome.toStdString())) {
        m_reconstruindo = true;
        m_memArquivoCA->setPlainText(QString::fromStdString(JuntarLinhas(linhas)));
        m_reconstruindo = false;
        m_btnSalvarCA->setEnabled(true);
    }
    // Runs even if the name was not found in the text: a row just added without a value exists
    // only in the grid, and the rebuild is what removes it.
    reconstruirGrade();
}

void TSecaoConfiguracao::abrirBarraNovaOpcao()
{
    m_pnlBotoesGrade->hide();
    // Lines the field up with the name column, whose width the user may have changed.
    m_edtNomeOpcao->setFixedWidth(m_sgrCA->columnWidth(0));
    m_pnlNovaOpcao->show();
    m_edtNomeOpcao->setFocus();
}

void TSecaoConfiguracao::fecharBarraNovaOpcao()
{
    m_pnlNovaOpcao->hide();
    m_pnlBotoesGrade->show();
}

// Adds a row to the grid only; the text gets the option when a value is entered and itemChanged
// leads to valorEditadoNaGrade. A name already listed, compared without regard to case, gets its
// existing row selected instead of a duplicate. The bar closes in either case, also for a blank
// name.
void TSecaoConfiguracao::adicionarOpcao(const QString& texto)
{
    const QString nome = texto.trimmed();
    if (!nome.isEmpty()) {
        m_edtNomeOpcao->clear();
        int linha = -1;
        for (int i = 0; i < m_sgrCA->rowCount(); ++i) {
            const QTableWidgetItem* item = m_sgrCA->item(i, 0);
            if (item != nullptr && item->text().compare(nome, Qt::CaseInsensitive) == 0) linha = i;
        }
        if (linha < 0) {
            const QSignalBlocker bloqueio(m_sgrCA);
            const QTableWidgetItem* primeira = m_sgrCA->item(0, 0);
            // A blank first row is the placeholder of an empty grid and is reused: row 0 of 1, no
            // growth. With three named rows the new one is row 3 and the count becomes 4.
            linha = primeira == nullptr || primeira->text().isEmpty() ? 0 : m_sgrCA->rowCount();
            if (linha == m_sgrCA->rowCount()) m_sgrCA->setRowCount(linha + 1);
            auto* itemNome = new QTableWidgetItem(nome);
            itemNome->setFlags(itemNome->flags() & ~Qt::ItemIsEditable);
            m_sgrCA->setItem(linha, 0, itemNome);
            m_sgrCA->setItem(linha, 1, new QTableWidgetItem());
        }
        // Puts the user on the value cell, the next thing to fill in.
        m_sgrCA->setCurrentCell(linha, 1);
        m_sgrCA->setFocus();
    }
    fecharBarraNovaOpcao();
}

bool TSecaoConfiguracao::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_sgrCA && tecla == Qt::Key_Delete) {
            const QTableWidgetItem* atual = m_sgrCA->currentItem();
            // Delete removes the option only from an empty cell, for instance one whose value has
            // been cleared; on a cell with text the key goes on to the base class. The trailing ()
            // runs the guarded call at once, as this is not a slot.
            if (atual == nullptr || atual->text().isEmpty()) {
                guarded([this] { excluirOpcaoDaGrade(m_sgrCA->currentRow()); })();
                return true;
            }
        }
        if (watched == m_edtNomeOpcao && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            // click() does nothing on a disabled button, but the key is consumed either way so
            // that Enter does not travel on to the surrounding window.
            if (m_btnAdicionarOpcao->isEnabled()) m_btnAdicionarOpcao->click();
            return true;
        }
    }
    return TSecaoTestes::eventFilter(watched, event);
}

// ---------------------------------------------------------------- mode and options

void TSecaoConfiguracao::lerModo(bool silencioso)
{
    // A silent call skips the communication check but can still throw; AoMostrarPagina catches
    // that. A mode that is neither off-line nor on-line leaves both buttons up.
    if (!silencioso && !m_contexto.VerificarComunicacao()) return;
    const ModoOperacaoAtual modo = ModoDoStatus(m_contexto.Conector().LerStatus(1, 0));
    m_btnModoOffLine->setChecked(modo == ModoOperacaoAtual::OffLine);
    m_btnModoOnLine->setChecked(modo == ModoOperacaoAtual::OnLine);
}

// Clicking a checkable button that is already down would release it, so both states are set
// explicitly from the argument rather than left to the click.
void TSecaoConfiguracao::alterarModo(bool online)
{
    // The button shows the mode asked for; at most one is down.
    m_btnModoOnLine->setChecked(online);
    m_btnModoOffLine->setChecked(!online);
    if (!m_contexto.VerificarComunicacao()) return;
    m_contexto.Conector().AlterarModo(online ? MODO_ON_LINE : MODO_OFF_LINE);
}

void TSecaoConfiguracao::lerOpcao()
{
    if (!m_contexto.VerificarComunicacao()) return;
    // The check box selects which value is asked for: the one in effect or the stored one.
    const std::uint16_t flags = m_chkOpcaoEfetivo->isChecked() ? OPCAO_VALOR_EFETIVO : OPCAO_VALOR_GRAVADO;
    const std::string valor = m_contexto.Conector().LerOpcao(m_cboOpcaoNome->currentText().toStdString(), flags);
    m_edtOpcaoValor->setText(QString::fromStdString(valor));
}

void TSecaoConfiguracao::alterarOpcao()
{
    if (!m_contexto.VerificarComunicacao()) return;
    const bool permanente = m_chkOpcaoPermanente->isChecked();
    const std::uint16_t r =
        m_contexto.Conector().GravarOpcao(m_cboOpcaoNome->currentText().toStdString(),
                                          m_edtOpcaoValor->text().toStdString(),
                                          permanente ? FLAG_PERMANENTE : FLAG_ATE_REINICIAR);
    if (r == OPCAO_ACEITA) m_lblResultadoOpcao->setText(tr("valor aceito"));
    if (r == OPCAO_VALOR_PADRAO) m_lblResultadoOpcao->setText(tr("valor usa default"));
    if (r == OPCAO_DESCONHECIDA) m_lblResultadoOpcao->setText(tr("opção desconhecida"));
    // A permanent change is followed by a fresh read of the file, which replaces the text and the
    // grid with what the device now holds.
    if (permanente) lerArquivo();
}

void TSecaoConfiguracao::obterNomes()
{
    if (!m_contexto.VerificarComunicacao()) return;
    const std::vector<std::string> nomes =
        NomesDeOpcoes(m_contexto.Conector().LerOpcao("#", OPCAO_LISTAR_NOMES));
    // Clearing and refilling the list changes the current text, and the slot for that would wipe
    // the value and the result; blocking the signals keeps them.
    const QSignalBlocker bloqueio(m_cboOpcaoNome);
    m_cboOpcaoNome->clear();
    for (const std::string& nome : nomes) m_cboOpcaoNome->addItem(QString::fromStdString(nome));
}

}  // namespace zeda
