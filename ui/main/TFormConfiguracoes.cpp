// The configurations window: building it, the rows and their editing rules,
// the keyboard moves between the rows' controls, and the log panel.

#include "ui/main/TFormConfiguracoes.h"

#include "ui/common/TextosSistema.h"

#include "app/CatalogoConfiguracao.h"
#include "protocol/TConectorVTR1.h"
#include "support/Format.h"
#include "ui/common/Mensagens.h"
#include "ui/common/TFormExpandeOpcoes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace zeda {
namespace {

// Pixel widths shared by the heading bar and the rows, which sit in separate layouts; using the
// same numbers in both is what keeps the titles near their columns.
constexpr int LARGURA_MARCA = 250;
constexpr int LARGURA_BOTAO = 64;
constexpr int LARGURA_DECIMAL = 64;
constexpr int LARGURA_HEXA = 52;
constexpr int LARGURA_EXPANDIR = 22;

// Builds a control's object name from the prefix and the row number padded to two digits: "btnLer"
// and 3 give "btnLer03". The row number is the 1-based one, not the index into m_linhas.
QString nomeLinha(const char* prefixo, int n)
{
    return QString::fromLatin1(prefixo) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A width of 0 leaves the button at its natural size. Auto-default is switched off because a
// QDialog would otherwise let Enter press one of these buttons while the user is typing in a row.
QPushButton* novoBotao(QWidget* pai, const QString& nome, int largura = 0)
{
    auto* b = new QPushButton(pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    if (largura > 0) b->setFixedWidth(largura);
    return b;
}

QLabel* novoRotulo(QWidget* pai, const char* nome, int largura = 0)
{
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    if (largura > 0) l->setFixedWidth(largura);
    return l;
}

}  // namespace

void TFormConfiguracoes::executar(const std::vector<DispositivoConfiguracao>& dispositivos, QWidget* parent)
{
    // The constructor calls front() on the list for the title and the first device, so an empty
    // list has to be stopped here.
    if (dispositivos.empty()) {
        showMessage(parent, tr("Selecione pelo menos um coletor"));
        return;
    }
    TFormConfiguracoes janela(dispositivos, parent);
    janela.exec();
}

// m_multiplo is computed from the member, not from the parameter, which has already been moved
// from. This relies on m_dispositivos being declared before m_multiplo in the class, as members
// are initialised in declaration order.
TFormConfiguracoes::TFormConfiguracoes(std::vector<DispositivoConfiguracao> dispositivos, QWidget* parent)
    : QDialog(parent), m_dispositivos(std::move(dispositivos)), m_multiplo(m_dispositivos.size() > 1)
{
    setObjectName(QStringLiteral("frmConfiguracoes"));
    setSizeGripEnabled(true);

    // Must come first: it creates the dialog's vertical layout, with the two bars as items 0 and
    // 1. The cast below and the height calculation depend on that type and on those positions.
    criarBarras();
    m_rolagem = new QScrollArea(this);
    m_rolagem->setObjectName(QStringLiteral("scbLinhas"));
    m_rolagem->setWidgetResizable(true);
    auto* conteudo = new QWidget(m_rolagem);
    criarLinhas(conteudo);
    m_rolagem->setWidget(conteudo);
    criarPainelLog();

    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(m_rolagem, 1);
    layout->addWidget(m_pnlLog);

    for (const DispositivoConfiguracao& d : m_dispositivos)
        m_cboNumSerie->addItem(QString::fromStdString(d.Serie));
    m_cboNumSerie->setCurrentIndex(0);
    // Comparing needs at least two devices, so the button is hidden when there is just one.
    m_btnComparar->setVisible(m_multiplo);
    // The texts go in once every control exists, as traduzir dereferences all of them, and before
    // the measuring below, because the size hints depend on the captions.
    traduzir();

    // Tall enough to show every row with the log panel closed.
    const int margem = 2 * m_rolagem->frameWidth();
    setMinimumHeight(layout->contentsMargins().top() + layout->contentsMargins().bottom() + 4 * layout->spacing() +
                     layout->itemAt(0)->sizeHint().height() + layout->itemAt(1)->sizeHint().height() +
                     conteudo->sizeHint().height() + margem + m_pnlLog->height());
    resize(conteudo->sizeHint().width() + margem + 40, minimumHeight());

    m_animacao.setObjectName(QStringLiteral("tmrAnimacaoLog"));
    connect(&m_animacao, &QTimer::timeout, this, [this] { passoAnimacao(); });

    // With one device the connection is made at once, and a failure leaves the constructor as an
    // exception. With several, only the serial number of the first is noted here and m_conexao
    // stays null until an operation needs it.
    if (!m_multiplo) {
        apontar(m_dispositivos.front());
    } else {
        m_serieAtual = m_dispositivos.front().Serie;
    }
}

TFormConfiguracoes::~TFormConfiguracoes()
{
    // The pointer is still null when the window was opened for several devices and closed before
    // any operation created a connection.
    if (m_conexao) m_conexao->Finalizar();
}

void TFormConfiguracoes::criarBarras()
{
    m_btnFechar = novoBotao(this, QStringLiteral("btnFechar"));
    m_btnCarregarArquivo = novoBotao(this, QStringLiteral("btnCarregarArquivo"));
    m_btnSalvarArquivo = novoBotao(this, QStringLiteral("btnSalvarArquivo"));
    m_btnComparar = novoBotao(this, QStringLiteral("btnComparar"));
    auto* topo = new QHBoxLayout;
    topo->addWidget(m_btnFechar);
    topo->addWidget(m_btnCarregarArquivo);
    topo->addWidget(m_btnSalvarArquivo);
    topo->addWidget(m_btnComparar);
    topo->addStretch(1);

    // The label takes 250 + 32 pixels and the spacing after it another 32, which makes 314: the
    // width of a row's check box plus its read button. That puts the "Decimal" title roughly above
    // the decimal edits.
    m_lblLer = novoRotulo(this, "lblLer", LARGURA_MARCA + LARGURA_BOTAO / 2);
    m_lblLer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblDecimal = novoRotulo(this, "lblDecimal", LARGURA_DECIMAL);
    m_lblHexa = novoRotulo(this, "lblHexa", LARGURA_HEXA);
    m_btnLerTodas = novoBotao(this, QStringLiteral("btnLerTodas"));
    m_btnAltTodas = novoBotao(this, QStringLiteral("btnAltTodas"));
    m_btnSalvTodas = novoBotao(this, QStringLiteral("btnSalvTodas"));
    m_cboNumSerie = new QComboBox(this);
    m_cboNumSerie->setObjectName(QStringLiteral("cboNumSerie"));
    m_cboNumSerie->setMinimumContentsLength(14);
    auto* segunda = new QHBoxLayout;
    segunda->addWidget(m_lblLer);
    segunda->addSpacing(LARGURA_BOTAO / 2);
    segunda->addWidget(m_lblDecimal);
    segunda->addWidget(m_lblHexa);
    segunda->addWidget(m_btnLerTodas);
    segunda->addWidget(m_btnAltTodas);
    segunda->addWidget(m_btnSalvTodas);
    segunda->addWidget(m_cboNumSerie);
    segunda->addStretch(1);

    // Passing the dialog as parent installs this as its layout. The constructor later appends the
    // scroll area and the log panel to it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addLayout(segunda);

    connect(m_btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCarregarArquivo, &QPushButton::clicked, this, guarded([this] { escolherArquivo(false); }));
    connect(m_btnSalvarArquivo, &QPushButton::clicked, this, guarded([this] { escolherArquivo(true); }));
    connect(m_btnComparar, &QPushButton::clicked, this, guarded([this] { comparar(); }));
    connect(m_btnLerTodas, &QPushButton::clicked, this, guarded([this] { lerTodas(); }));
    connect(m_btnAltTodas, &QPushButton::clicked, this, guarded([this] { escreverMarcadas(false); }));
    connect(m_btnSalvTodas, &QPushButton::clicked, this, guarded([this] { escreverMarcadas(true); }));
}

// Creates the controls of rows 1 to NUM_LINHAS. Row n is stored at m_linhas[n - 1] and shown at
// grid line n - 1; the handlers capture the 1-based n by value, so each button keeps its own row
// after the loop has moved on.
void TFormConfiguracoes::criarLinhas(QWidget* pai)
{
    auto* grade = new QGridLayout(pai);
    grade->setVerticalSpacing(2);
    for (int n = 1; n <= NUM_LINHAS; ++n) {
        Linha& l = m_linhas[static_cast<std::size_t>(n - 1)];
        const int y = n - 1;
        l.marca = new QCheckBox(pai);
        l.marca->setObjectName(nomeLinha("chkConfig", n));
        l.marca->setFixedWidth(LARGURA_MARCA);
        l.ler = novoBotao(pai, nomeLinha("btnLer", n), LARGURA_BOTAO);
        l.decimal = new QLineEdit(pai);
        l.decimal->setObjectName(nomeLinha("edtDecimal", n));
        l.decimal->setFixedWidth(LARGURA_DECIMAL);
        l.hexa = new QLineEdit(pai);
        l.hexa->setObjectName(nomeLinha("edtHexa", n));
        l.hexa->setFixedWidth(LARGURA_HEXA);
        l.alterar = novoBotao(pai, nomeLinha("btnAlterar", n), LARGURA_BOTAO);
        l.salvar = novoBotao(pai, nomeLinha("btnSalvar", n), LARGURA_BOTAO);
        grade->addWidget(l.marca, y, 0);
        grade->addWidget(l.ler, y, 1);
        grade->addWidget(l.decimal, y, 2);
        grade->addWidget(l.hexa, y, 3);
        // Rows without a breakdown keep a null expandir and an empty column 4, so the buttons in
        // columns 5 and 6 still line up. Code that uses this pointer has to test it first.
        if (OfereceOpcoes(n, JanelaCatalogo::Configuracoes)) {
            l.expandir = new QToolButton(pai);
            l.expandir->setObjectName(nomeLinha("btnExpandir", n));
            l.expandir->setArrowType(Qt::DownArrow);
            l.expandir->setFixedWidth(LARGURA_EXPANDIR);
            grade->addWidget(l.expandir, y, 4);
            connect(l.expandir, &QToolButton::clicked, this, guarded([this, n] { expandir(n); }));
        }
        grade->addWidget(l.alterar, y, 5);
        grade->addWidget(l.salvar, y, 6);
        // The arrow keys and F2 pressed in these edits go through eventFilter before the edit sees
        // them.
        l.decimal->installEventFilter(this);
        l.hexa->installEventFilter(this);

        connect(l.ler, &QPushButton::clicked, this, guarded([this, n] { ler(n); }));
        connect(l.alterar, &QPushButton::clicked, this, guarded([this, n] { escrever(n, false); }));
        connect(l.salvar, &QPushButton::clicked, this, guarded([this, n] { escrever(n, true); }));
        // Only what the user types marks a row: textEdited, unlike textChanged,
        // is not raised by a read, a file load or the pop-up editor.
        connect(l.decimal, &QLineEdit::textEdited, this, [this, n] { decimalEditado(n); });
        // Here textChanged is wanted: text set by the program must reach the decimal edit too.
        // Typing in the hexadecimal edit also arrives this way, and hexaMudou leaves the check box
        // alone.
        connect(l.hexa, &QLineEdit::textChanged, this, [this, n] { hexaMudou(n); });
    }
    // The extra column and row take all the spare space, which keeps the rows packed at the top
    // left when the window grows.
    grade->setColumnStretch(7, 1);
    grade->setRowStretch(NUM_LINHAS, 1);
}

// Builds the log panel in its closed state, matching the initial m_logAberto of false. The fixed
// height set here is the one alternarLog returns to, and passoAnimacao is what changes it
// afterwards.
void TFormConfiguracoes::criarPainelLog()
{
    m_pnlLog = new QWidget(this);
    m_pnlLog->setObjectName(QStringLiteral("pnlLog"));
    m_btnLog = new QToolButton(m_pnlLog);
    m_btnLog->setObjectName(QStringLiteral("btnLog"));
    m_btnLog->setAutoRaise(true);
    m_btnLog->setArrowType(Qt::UpArrow);
    m_lblLog = novoRotulo(m_pnlLog, "lblLog");
    m_mmoLog = new QPlainTextEdit(m_pnlLog);
    m_mmoLog->setObjectName(QStringLiteral("mmoLog"));
    m_mmoLog->setReadOnly(true);
    auto* cabecalho = new QHBoxLayout;
    cabecalho->setContentsMargins(0, 0, 0, 0);
    cabecalho->addWidget(m_btnLog);
    cabecalho->addWidget(m_lblLog);
    cabecalho->addStretch(1);
    auto* layout = new QVBoxLayout(m_pnlLog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(cabecalho);
    layout->addWidget(m_mmoLog, 1);
    // Collapsed, the panel is only its header; the log comes back when it opens.
    m_alturaLogFechado = cabecalho->sizeHint().height();
    m_pnlLog->setFixedHeight(m_alturaLogFechado);
    m_mmoLog->hide();
    connect(m_btnLog, &QToolButton::clicked, this, [this] { alternarLog(); });
}

// Sets every visible text, so it serves both the construction and a later change of language. It
// touches captions and tooltips only; values, marks and the log survive a language switch.
void TFormConfiguracoes::traduzir()
{
    setWindowTitle(m_multiplo ? tr("Configurar múltiplos coletores")
                              : formatMessage(tr("Configurações para %s"), {m_dispositivos.front().Serie}));
    m_btnFechar->setText(tr("Fechar"));
    m_btnCarregarArquivo->setText(tr("&Carregar do arquivo..."));
    m_btnSalvarArquivo->setText(tr("&Salvar em arquivo..."));
    m_btnComparar->setText(tr("Comparar"));
    m_btnComparar->setToolTip(tr("Ler as configurações de todos os equipamentos e mostrá-las lado a lado"));
    m_lblLer->setText(tr("Ler:"));
    m_lblDecimal->setText(tr("Decimal"));
    m_lblHexa->setText(tr("Hexa"));
    m_btnLerTodas->setText(tr("&Ler todas"));
    m_btnAltTodas->setText(tr("&Alt. todas"));
    m_btnAltTodas->setToolTip(tr("Alterar todas as configurações marcadas"));
    m_btnSalvTodas->setText(tr("Salv. todas"));
    m_btnSalvTodas->setToolTip(tr("Alterar e salvar em memória não-volátil todas as configurações marcadas"));
    m_lblLog->setText(tr("Log:"));
    for (int n = 1; n <= NUM_LINHAS; ++n) {
        Linha& l = m_linhas[static_cast<std::size_t>(n - 1)];
        // The configuration names come from the catalogue as untranslated text and are translated
        // here. The finished caption is also what expandir passes to the pop-up editor.
        const std::string nome = TraduzirSistema(NomeConfiguracao(n)).toStdString();
        l.marca->setText(QString::fromStdString(Format("%.02d-%s", {n, nome})));
        l.ler->setText(tr("Ler"));
        l.alterar->setText(tr("Alterar"));
        l.alterar->setToolTip(tr("Alterar na memória do terminal"));
        l.salvar->setText(tr("Salvar"));
        l.salvar->setToolTip(tr("Alterar e salvar em memória não-volátil"));
    }
}

void TFormConfiguracoes::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) traduzir();
    QDialog::changeEvent(event);
}

// ------------------------------------------------------------------ editing

void TFormConfiguracoes::decimalEditado(int n)
{
    Linha& l = m_linhas[static_cast<std::size_t>(n - 1)];
    std::int64_t valor = 0;
    // While the flag is set, hexaMudou ignores the change made below. Without it the decimal text
    // would be rewritten under the user's cursor: "007" would turn into "7", and an unreadable
    // entry would be wiped by the clearing of the hexadecimal edit.
    m_sincronizando = true;
    if (LerInteiro(l.decimal->text().toStdString(), valor)) {
        // The mask keeps the low 32 bits, so a negative number is shown in two's complement and
        // 4294967296 comes out as zero.
        l.hexa->setText(QString::fromStdString(Format("%.04x", {static_cast<long long>(valor) & 0xFFFFFFFFLL})));
    } else {
        l.hexa->clear();
    }
    m_sincronizando = false;
    // The row is marked even when the text could not be read as a number, since the mark records
    // that the user edited it.
    l.marca->setChecked(true);
}

// Carries the hexadecimal text over to the decimal edit: "1F" gives 31, and empty or unreadable
// text empties the decimal edit. Setting the decimal text raises no textEdited, so decimalEditado
// does not run and the row is not marked.
void TFormConfiguracoes::hexaMudou(int n)
{
    if (m_sincronizando) return;
    Linha& l = m_linhas[static_cast<std::size_t>(n - 1)];
    bool ok = false;
    const qulonglong valor = l.hexa->text().trimmed().toULongLong(&ok, 16);
    if (ok) {
        l.decimal->setText(QString::number(valor));
    } else {
        l.decimal->clear();
    }
}

// Shows a value of 0 to 65535 in both edits of row n. The flag stops the hexadecimal change from
// writing the decimal edit a second time, and the row's mark stays as it was.
void TFormConfiguracoes::escreverLinha(int n, std::uint16_t valor)
{
    Linha& l = m_linhas[static_cast<std::size_t>(n - 1)];
    m_sincronizando = true;
    l.decimal->setText(QString::number(valor));
    l.hexa->setText(QString::fromStdString(TextoValorHexa(valor)));
    m_sincronizando = false;
}

// Finds which row's edit received the key by comparing pointers. Returning true swallows the key;
// false lets the edit handle it normally, which is how digits and ordinary cursor moves get
// through.
bool TFormConfiguracoes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        for (int n = 1; n <= NUM_LINHAS; ++n) {
            const Linha& l = m_linhas[static_cast<std::size_t>(n - 1)];
            if (watched == l.decimal) return teclaDecimal(n, tecla);
            if (watched == l.hexa) return teclaHexa(n, tecla);
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFormConfiguracoes::teclaDecimal(int n, int tecla)
{
    const Linha& l = m_linhas[static_cast<std::size_t>(n - 1)];
    // From the decimal edit, Left leads to the read button and Right to the hexadecimal edit. The
    // member pointer tells moverFoco which column Up and Down must stay in.
    return moverFoco(l.decimal, tecla, l.ler, l.hexa, n, &Linha::decimal);
}

bool TFormConfiguracoes::teclaHexa(int n, int tecla)
{
    const Linha& l = m_linhas[static_cast<std::size_t>(n - 1)];
    // Right goes to the drop-down button where the row has one, otherwise straight to the change
    // button. The cast gives both branches the common type QWidget*.
    QWidget* direita = l.expandir ? static_cast<QWidget*>(l.expandir) : l.alterar;
    return moverFoco(l.hexa, tecla, l.decimal, direita, n, &Linha::hexa);
}

bool TFormConfiguracoes::moverFoco(QLineEdit* edit, int tecla, QWidget* esquerda, QWidget* direita, int n,
                                   QLineEdit* Linha::*coluna)
{
    switch (tecla) {
    case Qt::Key_Left:
        // The focus leaves only from the very start of the text; anywhere else the key is left to
        // the edit, which moves its cursor. Right mirrors this at the end of the text, and an
        // empty edit lets both through at once.
        if (edit->cursorPosition() != 0) return false;
        esquerda->setFocus();
        return true;
    case Qt::Key_Right:
        if (edit->cursorPosition() != edit->text().size()) return false;
        direita->setFocus();
        return true;
    // The array is 0-based, so from row 5 Up takes index 3, which is row 4, and Down takes index
    // 5, which is row 6. At the edges the key is still swallowed although the focus stays put.
    case Qt::Key_Up:
        // Nothing above the first row or below the last.
        if (n > 1) (m_linhas[static_cast<std::size_t>(n - 2)].*coluna)->setFocus();
        return true;
    case Qt::Key_Down:
        if (n < NUM_LINHAS) (m_linhas[static_cast<std::size_t>(n)].*coluna)->setFocus();
        return true;
    case Qt::Key_F2:
        edit->deselect();
        return true;
    default:
        return false;
    }
}

// The pop-up editor is handed the hexadecimal edit itself rather than a number. Any text it sets
// there reaches the decimal edit through hexaMudou.
void TFormConfiguracoes::expandir(int n)
{
    const Linha& l = m_linhas[static_cast<std::size_t>(n - 1)];
    TFormExpandeOpcoes::mostrar(l.marca->text(), l.hexa, OpcoesConfiguracao(n));
}

// ---------------------------------------------------------------- log panel

void TFormConfiguracoes::alternarLog()
{
    // The state flips at the start of the movement, not at its end, so logAberto() already tells
    // the new state while the panel is still sliding.
    m_logAberto = !m_logAberto;
    m_btnLog->setArrowType(m_logAberto ? Qt::DownArrow : Qt::UpArrow);
    const int fechado = m_alturaLogFechado;
    // Opening shows the text before the panel grows, so that it is uncovered gradually. Closing
    // leaves it visible here; passoAnimacao hides it once the panel has shrunk.
    if (m_logAberto) m_mmoLog->show();
    if (!m_logAberto && m_pnlLog->height() > fechado) m_alturaLogAberto = m_pnlLog->height();
    m_alvoLog = m_logAberto ? m_alturaLogAberto : fechado;
    // The distance is divided by the step height, rounding up, and the total duration is shared
    // among the steps. From 20 to 120 pixels the distance is 100, which makes 20 steps of 5
    // pixels, one every 10 ms. The lower bound of 1 avoids a division by zero when the panel is
    // already at its target.
    const int passos = std::max(1, (std::abs(m_alvoLog - m_pnlLog->height()) + PASSO_ANIMACAO - 1) / PASSO_ANIMACAO);
    m_animacao.setInterval(std::max(1, DURACAO_ANIMACAO_MS / passos));
    m_animacao.start();
}

// Can be called repeatedly: alternarLog alone would close a panel that is already open or opening.
void TFormConfiguracoes::abrirLog()
{
    if (!m_logAberto) alternarLog();
}

// One tick of the timer, moving the panel's fixed height towards m_alvoLog. The timer repeats, so
// this method has to stop it on arrival.
void TFormConfiguracoes::passoAnimacao()
{
    const int atual = m_pnlLog->height();
    const int falta = m_alvoLog - atual;
    if (falta == 0) {
        m_animacao.stop();
        if (!m_logAberto) m_mmoLog->hide();
        return;
    }
    // The difference is signed, so the same line opens and closes the panel. The last step may be
    // shorter: with 3 pixels left it moves 3, never past the target.
    const int passo = std::clamp(falta, -PASSO_ANIMACAO, PASSO_ANIMACAO);
    m_pnlLog->setFixedHeight(atual + passo);
    // Arrival is handled in the same tick, so animandoLog() turns false as soon as the panel
    // reaches its height. The branch above covers a run that starts with nothing to move.
    if (atual + passo != m_alvoLog) return;
    m_animacao.stop();
    if (!m_logAberto) m_mmoLog->hide();
}

void TFormConfiguracoes::adicionarLog(const QString& texto)
{
    m_mmoLog->appendPlainText(texto);
}

// -------------------------------------------------------------------- file

void TFormConfiguracoes::escolherArquivo(bool salvar)
{
    QFileDialog dialogo(this, salvar ? tr("Salvar configurações") : tr("Carregar configurações"));
    dialogo.setObjectName(QStringLiteral("dlgArquivoConfiguracoes"));
    // Qt expects this option before the other dialog properties are set, because it decides which
    // dialog they apply to.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setNameFilters({tr("Arquivos de configuração (*.ini)"), tr("Todos (*)")});
    // A name typed without an extension gets this one, so "linha" is saved as "linha.ini".
    dialogo.setDefaultSuffix(QStringLiteral("ini"));
    dialogo.setAcceptMode(salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo.setFileMode(salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    const QString caminho = dialogo.selectedFiles().constFirst();
    salvar ? salvarArquivo(caminho) : carregarArquivo(caminho);
}

// Gathers every row, marked or not, and saves the mark as Usar beside the value. Nothing is read
// from a device here; what is saved is what the window shows.
void TFormConfiguracoes::salvarArquivo(const QString& caminho)
{
    ConfiguracoesArquivo configuracoes;
    for (int n = 1; n <= NUM_LINHAS; ++n) {
        const Linha& l = m_linhas[static_cast<std::size_t>(n - 1)];
        ConfiguracaoArquivo& c = configuracoes[static_cast<std::size_t>(n - 1)];
        std::int64_t valor = 0;
        // The decimal edit is the one consulted. Text that does not read as an integer leaves
        // Valor unassigned instead of storing the zero of the local variable.
        if (LerInteiro(l.decimal->text().toStdString(), valor)) c.Valor = valor;
        c.Usar = l.marca->isChecked();
    }
    SalvarArquivoConfiguracoes(caminho.toStdString(), configuracoes);
}

void TFormConfiguracoes::carregarArquivo(const QString& caminho)
{
    // The whole file is loaded before any control is touched, so an exception from the loading
    // leaves the rows as they were.
    const ConfiguracoesArquivo configuracoes = CarregarArquivoConfiguracoes(caminho.toStdString());
    for (int n = 1; n <= NUM_LINHAS; ++n) {
        Linha& l = m_linhas[static_cast<std::size_t>(n - 1)];
        const ConfiguracaoArquivo& c = configuracoes[static_cast<std::size_t>(n - 1)];
        // The decimal edit follows the hexadecimal one, which marks nothing.
        if (c.Valor) {
            // m_sincronizando is deliberately not set here, because hexaMudou has to fill in the
            // decimal edit: a stored 16 is written as hexadecimal 10 and read back as 16.
            l.hexa->setText(QString::fromStdString(Format("%.04x", {static_cast<long long>(*c.Valor)})));
        } else {
            l.hexa->clear();
        }
        // The mark is replaced, not added to: a row the user had marked is unmarked when the file
        // says it is not used.
        l.marca->setChecked(c.Usar);
    }
}

}  // namespace zeda
