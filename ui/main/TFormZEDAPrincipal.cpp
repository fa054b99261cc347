/*
 * Builds the main window of the device console, wires its menus, tool bar, list and status bar to
 * their handlers, and looks after its language, first activation and closing. The constructor runs
 * the building steps in a fixed order: actions first, then the menus and tool bar, then the
 * central layout that places them, and at last the translation, which writes to nearly all of
 * these widgets. Widgets are created without texts, so a later language change runs the same
 * translation again. Settings and hand-added devices are read at construction, but the first
 * reload waits until the window has been activated. For use inside a host program, the bar, key
 * panel, progress panel and list can be moved into a separate frameless window whose signals still
 * reach this object.
 */
#include "ui/main/TFormZEDAPrincipal.h"

#include "support/Caminhos.h"
#include "support/VersaoArquivo.h"
#include "ui/common/CampoSenha.h"
#include "ui/common/Mensagens.h"
#include "ui/main/IconesZEDA.h"
#include "ui/main/TBarraStatus.h"
#include "ui/main/TIdiomas.h"
#include "ui/main/TListaEquipamentos.h"
#include "ui/main/TMonitoramento.h"
#include "ui/main/TPainelDetalhes.h"
#include "ui/main/TVisaoConfigStatus.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zeda {
namespace {

// The button gets no text here, although its style reserves room for one beside the icon; traduzir
// sets text and tool tip. The tool bar owns the button, so when embutir moves the bar its buttons
// go along.
QToolButton* novoBotao(QToolBar* barra, const char* nome, const QIcon& icone)
{
    auto* botao = new QToolButton(barra);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setIcon(icone);
    botao->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    botao->setAutoRaise(true);
    barra->addWidget(botao);
    return botao;
}

}  // namespace

// m_opcoes is declared before m_monitor, so the options have already been moved in when the
// monitor reads its ageing interval from them. The parameter opcoes is moved from at that point,
// and the body must read m_opcoes instead.
TFormZEDAPrincipal::TFormZEDAPrincipal(OpcoesZEDA opcoes, QWidget* parent)
    : QMainWindow(parent), m_opcoes(std::move(opcoes)), m_idiomas(new TIdiomas(this)),
      m_monitor(new TMonitoramento(m_opcoes.IntervaloEnvelhecimentoMs, this))
{
    setObjectName(QStringLiteral("FormZEDAPrincipal"));
    setWindowTitle(QString::fromLatin1(TITULO));
    // The order matters: criarMenus adds the actions, criarConteudo lays out the bar and key panel
    // made by criarBarraFerramentas, and traduzir dereferences widgets from all four steps. Moving
    // a step up would use pointers that are still null.
    criarAcoes();
    criarMenus();
    criarBarraFerramentas();
    criarConteudo();
    traduzir();

    // This sets the interval without starting the timer. Once it is started, each timeout runs a
    // whole reload.
    m_novaTentativa.setInterval(m_opcoes.IntervaloNovaTentativaMs);
    connect(&m_novaTentativa, &QTimer::timeout, this, guarded([this] { recarregar(); }));
    connect(m_monitor, &TMonitoramento::envelhecer, this, guarded([this] { envelhecer(); }));
    m_monitor->definirRelatorio([this](const TInfoColetorVTR1& info) { aoRelatorioMonitor(info); });

    // The steps of the window's creation, in their order.
    configurarIdioma();
    // The general settings and, further down, the hand-added devices are both read through
    // arquivoConfig, so an override in the options applies to the two alike.
    m_config = CarregarConfiguracaoGeral(arquivoConfig());
    m_status->definirTexto(2, QString::fromStdString(m_config.ArquivoFirmware));
    TListaEquipamentos::definirColunaOrdenacao(0);
    // The base caption is taken from the current window title, so it must follow configurarIdioma,
    // which may reset that title. With version 1.2, for example, the result is the title, " - "
    // and 1.2. Once this is set, traduzir refreshes caption and monitoring panel through
    // atualizarTituloEMonitor.
    m_tituloBase = windowTitle() + QStringLiteral(" - ") + QString::fromStdString(VersaoArquivo());
    setWindowTitle(m_tituloBase);
    // Handle 1 lies between the list area and the configuration view, as a QSplitter's handle 0 is
    // the unused one before its first widget. Disabling it keeps the user from dragging that
    // border; both widgets must already be in the splitter.
    m_splRodape->handle(1)->setEnabled(false);
    carregarManuais();
    habilitarPorQuantidade();
    atualizarContagem();
    resize(900, 520);
}

// Monitoring is stopped before any widget goes away, since its reports and ageing ticks call back
// into this object. After embutir the panel has no parent, so Qt would not delete it with the
// window; before that it is an ordinary child and must not be deleted by hand.
TFormZEDAPrincipal::~TFormZEDAPrincipal()
{
    m_monitor->parar();
    if (m_embutido) delete m_pnlEmbutido;
}

// The window is the action's parent and so owns it, whichever menus it is added to. The text stays
// empty until traduzir runs, so an action added later needs an entry there as well.
QAction* TFormZEDAPrincipal::novaAcao(const char* nome)
{
    auto* acao = new QAction(this);
    acao->setObjectName(QString::fromLatin1(nome));
    return acao;
}

// Many commands exist twice, as a main-menu action and a pop-up action, and each pair is connected
// to the same method below. A new command of this kind needs both actions created, connected,
// added to a menu and translated.
void TFormZEDAPrincipal::criarAcoes()
{
    m_actCarregarFirmware = novaAcao("mnuCarregarFirmware");
    m_actCarregarFirmware->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_actAtualizarFirmware = novaAcao("mnuAtualizarFirmware");
    m_actRecarregar = novaAcao("mnuRecarregar");
    m_actRecarregar->setShortcut(QKeySequence(Qt::Key_F5));
    m_actSelecionarTodos = novaAcao("mnuSelecionarTodos");
    m_actSelecionarTodos->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    m_actCopiarLista = novaAcao("mnuCopiarLista");
    m_actCopiarLista->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    m_actVerConfigStatus = novaAcao("mnuVerConfigStatus");
    // Being checkable, this action flips its own check mark before triggered is emitted, so the
    // mark has already changed when alternarConfigStatus runs.
    m_actVerConfigStatus->setCheckable(true);
    m_actConfiguracoes = novaAcao("mnuConfiguracoes");
    m_actTestes = novaAcao("mnuTestes");
    m_actTestes->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    m_actResetCompleto = novaAcao("mnuResetCompleto");
    m_actInvocarBootLoader = novaAcao("mnuInvocarBootLoader");
    m_actResetBootLoader = novaAcao("mnuResetBootLoader");
    m_actRestaurarConfiguracoes = novaAcao("mnuRestaurarConfiguracoes");
    m_actOpcoesBusca = novaAcao("mnuOpcoesBusca");
    m_actAdicionarEquipamento = novaAcao("mnuAdicionarEquipamento");
    m_actLimparARP = novaAcao("mnuLimparARP");
    m_actLimparARP->setShortcut(QKeySequence(Qt::Key_F4));
    m_actSobre = novaAcao("mnuSobre");
    m_actSobre->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));

    // The pop-up menu shows the same shortcuts; they act through the main
    // menu's entries, so the pop-up's own stay inert.
    auto popup = [this](const char* nome, const QKeySequence& atalho = {}) {
        QAction* acao = novaAcao(nome);
        acao->setShortcut(atalho);
        acao->setShortcutContext(Qt::WidgetShortcut);
        return acao;
    };
    m_popRecarregar = popup("popRecarregar", QKeySequence(Qt::Key_F5));
    m_popSelecionarTodos = popup("popSelecionarTodos", QKeySequence(Qt::CTRL | Qt::Key_A));
    m_popCopiarLista = popup("popCopiarLista", QKeySequence(Qt::CTRL | Qt::Key_C));
    m_popAtualizarFirmware = popup("popAtualizarFirmware");
    m_popConfiguracoes = popup("popConfiguracoes");
    m_popTestes = popup("popTestes", QKeySequence(Qt::CTRL | Qt::Key_T));
    m_popResetCompleto = popup("popResetCompleto");
    m_popInvocarBootLoader = popup("popInvocarBootLoader");
    m_popResetBootLoader = popup("popResetBootLoader");
    m_popRestaurarConfiguracoes = popup("popRestaurarConfiguracoes");

    // Connects an action to a member function without parameters; the checked flag that triggered
    // carries is dropped. Methods that take an argument need a connection of their own.
    auto ligar = [this](QAction* acao, void (TFormZEDAPrincipal::*metodo)()) {
        connect(acao, &QAction::triggered, this, guarded([this, metodo] { (this->*metodo)(); }));
    };
    for (QAction* a : {m_actRecarregar, m_popRecarregar})
        ligar(a, &TFormZEDAPrincipal::recarregar);
    for (QAction* a : {m_actSelecionarTodos, m_popSelecionarTodos})
        ligar(a, &TFormZEDAPrincipal::selecionarTodos);
    for (QAction* a : {m_actCopiarLista, m_popCopiarLista})
        ligar(a, &TFormZEDAPrincipal::copiarLista);
    ligar(m_actCarregarFirmware, &TFormZEDAPrincipal::escolherArquivoFirmware);
    ligar(m_actVerConfigStatus, &TFormZEDAPrincipal::alternarConfigStatus);
    ligar(m_actOpcoesBusca, &TFormZEDAPrincipal::opcoesBusca);
    ligar(m_actAdicionarEquipamento, &TFormZEDAPrincipal::adicionarEquipamento);
    ligar(m_actLimparARP, &TFormZEDAPrincipal::limparTabelaARP);
    ligar(m_actSobre, &TFormZEDAPrincipal::sobre);
    // The main menu's "Invocar Boot Loader" has no action; the pop-up's has.
    ligar(m_popInvocarBootLoader, &TFormZEDAPrincipal::invocarBootLoader);
    // resetBootLoader takes a parameter, so ligar cannot connect it. The true is its
    // recarregarDepois argument.
    for (QAction* a : {m_actResetBootLoader, m_popResetBootLoader})
        connect(a, &QAction::triggered, this, guarded([this] { resetBootLoader(true); }));
    for (QAction* a : {m_actResetCompleto, m_popResetCompleto})
        ligar(a, &TFormZEDAPrincipal::resetCompleto);
    for (QAction* a : {m_actRestaurarConfiguracoes, m_popRestaurarConfiguracoes})
        ligar(a, &TFormZEDAPrincipal::restaurarConfiguracoes);
    for (QAction* a : {m_actAtualizarFirmware, m_popAtualizarFirmware})
        ligar(a, &TFormZEDAPrincipal::atualizarFirmware);
    for (QAction* a : {m_actTestes, m_popTestes})
        ligar(a, &TFormZEDAPrincipal::testes);
    for (QAction* a : {m_actConfiguracoes, m_popConfiguracoes})
        ligar(a, &TFormZEDAPrincipal::configuracoes);
}

// Needs the actions from criarAcoes, because addActions stores the pointers as they are at that
// moment. Titles are left empty for traduzir.
void TFormZEDAPrincipal::criarMenus()
{
    QMenuBar* barra = menuBar();
    auto menu = [this](QWidget* pai, const char* nome) {
        auto* m = new QMenu(pai);
        m->setObjectName(QString::fromLatin1(nome));
        return m;
    };
    m_mnuArquivo = menu(barra, "mnuArquivo");
    m_mnuArquivo->addActions({m_actCarregarFirmware, m_actAtualizarFirmware});
    m_mnuEquipamentos = menu(barra, "mnuEquipamentos");
    m_mnuEquipamentos->addActions({m_actRecarregar, m_actSelecionarTodos, m_actCopiarLista, m_actVerConfigStatus});
    m_mnuEquipamentos->addSeparator();
    m_mnuEquipamentos->addActions({m_actConfiguracoes, m_actTestes, m_actResetCompleto});
    // addMenu does not take ownership of a submenu, so the parent given here is what deletes it.
    // The pop-up's submenu further down follows the same rule.
    m_mnuAvancado = menu(m_mnuEquipamentos, "mnuAvancado");
    m_mnuAvancado->addActions({m_actInvocarBootLoader, m_actResetBootLoader, m_actRestaurarConfiguracoes});
    m_mnuEquipamentos->addMenu(m_mnuAvancado);
    m_mnuMais = menu(barra, "mnuMais");
    m_mnuMais->addActions({m_actOpcoesBusca, m_actAdicionarEquipamento});
    m_mnuMais->addSeparator();
    m_mnuMais->addAction(m_actLimparARP);
    // Stays empty here; configurarIdioma fills it with the languages found and hides its entry
    // when there is nothing to offer.
    m_mnuIdioma = menu(barra, "mnuIdioma");
    m_mnuAjuda = menu(barra, "mnuAjuda");
    m_mnuAjuda->addAction(m_actSobre);
    for (QMenu* m : {m_mnuArquivo, m_mnuEquipamentos, m_mnuMais, m_mnuIdioma, m_mnuAjuda})
        barra->addMenu(m);

    // A separate menu with its own set of actions, in no menu bar; the window is its parent, which
    // keeps it alive between uses.
    m_popup = menu(this, "mnuPopup");
    m_popup->addAction(m_popRecarregar);
    m_popup->addSeparator();
    m_popup->addActions({m_popSelecionarTodos, m_popCopiarLista});
    m_popup->addSeparator();
    m_popup->addActions({m_popAtualizarFirmware, m_popConfiguracoes, m_popTestes, m_popResetCompleto});
    m_popAvancado = menu(m_popup, "popAvancado");
    m_popAvancado->addActions({m_popInvocarBootLoader, m_popResetBootLoader, m_popRestaurarConfiguracoes});
    m_popup->addMenu(m_popAvancado);
}

void TFormZEDAPrincipal::criarBarraFerramentas()
{
    // The bar is a plain child and is not docked with addToolBar, so criarConteudo can put it in
    // an ordinary layout and embutir can later move it to another window. It therefore has no dock
    // area, and moving and floating are switched off.
    m_barra = new QToolBar(this);
    m_barra->setObjectName(QStringLiteral("tlbBotoes"));
    m_barra->setMovable(false);
    m_barra->setFloatable(false);
    m_barra->setIconSize(QSize(16, 16));
    QStyle* estilo = style();
    m_btnRecarregar = novoBotao(m_barra, "btnRecarregar", estilo->standardIcon(QStyle::SP_BrowserReload));
    m_btnFirmware = novoBotao(m_barra, "btnFirmware", estilo->standardIcon(QStyle::SP_DialogOpenButton));
    m_btnAtualizar = novoBotao(m_barra, "btnAtualizar", estilo->standardIcon(QStyle::SP_ArrowUp));
    m_barra->addSeparator();
    m_btnConfigs = novoBotao(m_barra, "btnConfigs", estilo->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_btnTestes = novoBotao(m_barra, "btnTestes", estilo->standardIcon(QStyle::SP_ComputerIcon));
    m_barra->addSeparator();
    m_btnChave = novoBotao(m_barra, "btnChave", iconeChave());
    m_btnChave->setCheckable(true);

    connect(m_btnRecarregar, &QToolButton::clicked, this, guarded([this] { recarregar(); }));
    connect(m_btnFirmware, &QToolButton::clicked, this, guarded([this] { escolherArquivoFirmware(); }));
    connect(m_btnAtualizar, &QToolButton::clicked, this, guarded([this] { atualizarFirmware(); }));
    connect(m_btnTestes, &QToolButton::clicked, this, guarded([this] { testes(); }));
    connect(m_btnConfigs, &QToolButton::clicked, this, guarded([this] { configuracoes(); }));
    // Connected to toggled and not to clicked, so the handler receives the new state and also runs
    // when code changes the button with setChecked.
    connect(m_btnChave, &QToolButton::toggled, this, guarded([this](bool on) { alternarChave(on); }));

    // The device password panel beside the tool bar.
    m_pnlChave = new QWidget(this);
    m_pnlChave->setObjectName(QStringLiteral("pnlChave"));
    m_edtChave = new QLineEdit(m_pnlChave);
    m_edtChave->setObjectName(QStringLiteral("edtChave"));
    makePasswordEdit(m_edtChave);
    m_btnUsarChave = new QPushButton(m_pnlChave);
    m_btnUsarChave->setObjectName(QStringLiteral("btnUsarChave"));
    m_btnUsarChave->setDefault(true);
    auto* layoutChave = new QHBoxLayout(m_pnlChave);
    layoutChave->setContentsMargins(4, 0, 4, 0);
    layoutChave->addWidget(m_edtChave);
    layoutChave->addWidget(m_btnUsarChave);
    // Hidden at the start, matching the unpressed state of the "Chave..." button that toggles it.
    m_pnlChave->hide();
    connect(m_btnUsarChave, &QPushButton::clicked, this, guarded([this] { usarChave(); }));
    // Enter in the field needs this connection: a default button reacts to Enter pressed in
    // another widget only inside a QDialog, and this is a main window.
    connect(m_edtChave, &QLineEdit::returnPressed, this, guarded([this] { usarChave(); }));
}

// Nests the view from the inside out: list and details side by side, the configuration view below
// them, and that whole area as one page of a stack. The central column then holds the bar with the
// key panel, the progress panel, the stack, the embedding panel and the status bar. Signals are
// connected last, when all the widgets they use exist.
void TFormZEDAPrincipal::criarConteudo()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlCentral"));

    auto* topo = new QHBoxLayout;
    topo->setContentsMargins(0, 0, 0, 0);
    topo->addWidget(m_barra);
    topo->addWidget(m_pnlChave);
    topo->addStretch();

    m_lista = new TListaEquipamentos(central);
    m_detalhes = new TPainelDetalhes(central);
    auto* divisor = new QSplitter(Qt::Horizontal, central);
    divisor->setObjectName(QStringLiteral("splDetalhes"));
    divisor->addWidget(m_lista);
    divisor->addWidget(m_detalhes);
    // Extra width goes to the list when the window grows, while the details keep their size. Since
    // children are not collapsible, neither side can be dragged down to nothing. The sizes 640 and
    // 260 add up to the initial window width of 900 and are shared out in proportion to the room
    // there is.
    divisor->setStretchFactor(0, 1);
    divisor->setChildrenCollapsible(false);
    divisor->setSizes({640, 260});

    m_configStatus = new TVisaoConfigStatus(central);
    // A hidden widget takes no room in a splitter, so the list fills the whole height until this
    // view is shown.
    m_configStatus->hide();
    m_splRodape = new QSplitter(Qt::Vertical, central);
    m_splRodape->setObjectName(QStringLiteral("splRodape"));
    m_splRodape->addWidget(divisor);
    m_splRodape->addWidget(m_configStatus);
    m_splRodape->setStretchFactor(0, 1);
    m_splRodape->setChildrenCollapsible(false);

    m_pnlEquipamentos = new QWidget(central);
    m_pnlEquipamentos->setObjectName(QStringLiteral("pnlEquipamentos"));
    auto* layoutEquipamentos = new QVBoxLayout(m_pnlEquipamentos);
    layoutEquipamentos->setContentsMargins(0, 0, 0, 0);
    layoutEquipamentos->addWidget(m_splRodape);

    m_pnlPortaEmUso = new QWidget(central);
    m_pnlPortaEmUso->setObjectName(QStringLiteral("pnlPortaEmUso"));
    m_lblPortaEmUso1 = new QLabel(m_pnlPortaEmUso);
    m_lblPortaEmUso1->setObjectName(QStringLiteral("lblPortaEmUso1"));
    QFont destaque = m_lblPortaEmUso1->font();
    destaque.setBold(true);
    destaque.setPointSizeF(destaque.pointSizeF() * 1.2);
    m_lblPortaEmUso1->setFont(destaque);
    m_lblPortaEmUso2 = new QLabel(m_pnlPortaEmUso);
    m_lblPortaEmUso2->setObjectName(QStringLiteral("lblPortaEmUso2"));
    auto* layoutPorta = new QVBoxLayout(m_pnlPortaEmUso);
    layoutPorta->addStretch();
    layoutPorta->addWidget(m_lblPortaEmUso1, 0, Qt::AlignHCenter);
    layoutPorta->addWidget(m_lblPortaEmUso2, 0, Qt::AlignHCenter);
    layoutPorta->addStretch();

    m_conteudo = new QStackedWidget(central);
    m_conteudo->setObjectName(QStringLiteral("pnlConteudo"));
    // The first page added becomes the current one, so the window opens on the device list at
    // index 0; the port-in-use notice is index 1.
    m_conteudo->addWidget(m_pnlEquipamentos);
    m_conteudo->addWidget(m_pnlPortaEmUso);

    // An empty, hidden placeholder in normal use. embutir gives it a layout and its contents, so
    // no layout is set here.
    m_pnlEmbutido = new QWidget(central);
    m_pnlEmbutido->setObjectName(QStringLiteral("pnlEmbutido"));
    m_pnlEmbutido->hide();

    // The progress panel of the long device actions, above the list.
    m_pnlProgresso = new QWidget(central);
    m_pnlProgresso->setObjectName(QStringLiteral("pnlProgresso"));
    m_lblProgresso = new QLabel(m_pnlProgresso);
    m_lblProgresso->setObjectName(QStringLiteral("lblProgresso"));
    m_lblContador = new QLabel(m_pnlProgresso);
    m_lblContador->setObjectName(QStringLiteral("lblContador"));
    m_pbProgresso = new QProgressBar(m_pnlProgresso);
    m_pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    m_pbProgresso->setTextVisible(false);
    auto* layoutProgresso = new QHBoxLayout(m_pnlProgresso);
    layoutProgresso->setContentsMargins(6, 2, 6, 2);
    layoutProgresso->addWidget(m_lblProgresso);
    layoutProgresso->addWidget(m_pbProgresso, 1);
    layoutProgresso->addWidget(m_lblContador);
    m_pnlProgresso->hide();

    m_status = new TBarraStatus(central);

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(topo);
    layout->addWidget(m_pnlProgresso);
    // The stack alone has a stretch factor, so it takes all the spare height, and the panels above
    // and below keep to the height they need.
    layout->addWidget(m_conteudo, 1);
    layout->addWidget(m_pnlEmbutido);
    layout->addWidget(m_status);
    setCentralWidget(central);

    connect(m_lista, &QTreeWidget::itemSelectionChanged, this, guarded([this] { selecaoMudou(); }));
    // The double click goes on to the tests only if a row is selected, so testes is not started
    // from here without a device.
    connect(m_lista, &QTreeWidget::itemDoubleClicked, this, guarded([this] {
                if (m_lista->primeiroSelecionado()) testes();
            }));
    connect(m_lista->header(), &QHeaderView::sectionClicked, this,
            guarded([this](int coluna) { ordenarPorColuna(coluna); }));
    connect(m_lista, &TListaEquipamentos::teclaExcluir, this, guarded([this] { excluirManual(); }));
    connect(m_lista, &QWidget::customContextMenuRequested, this, guarded([this](const QPoint& p) { menuContexto(p); }));
    connect(m_detalhes, &TPainelDetalhes::colunaAlternada, this,
            guarded([this](int coluna, bool mostrar) { alternarColuna(coluna, mostrar); }));
    connect(m_status, &TBarraStatus::painelClicado, this, guarded([this](int painel) { cliqueStatus(painel); }));
    connect(m_status, &TBarraStatus::duploClique, this, guarded([this] { escolherArquivoFirmware(); }));
}

// Looks for the language file in the folder from the options or, without one, beside the
// executable and then in the data folder. A folder given explicitly is not replaced by the
// fallback. If loading fails, the window keeps its source texts and the language menu stays
// hidden.
void TFormZEDAPrincipal::configurarIdioma()
{
    const QString pasta =
        m_opcoes.PastaIdioma.isEmpty() ? QString::fromStdString(PastaExecutavel()) : m_opcoes.PastaIdioma;
    // A menu in a menu bar is shown or hidden through its menuAction; hiding the QMenu itself
    // would leave the title in the bar. It reappears below if at least one language was added.
    m_mnuIdioma->menuAction()->setVisible(false);
    QString pastaArquivo = TIdiomas::pastaDoArquivo(pasta);
    // An installed program keeps its language file with its other data.
    if (pastaArquivo.isEmpty() && m_opcoes.PastaIdioma.isEmpty())
        pastaArquivo = TIdiomas::pastaDoArquivo(QString::fromStdString(PastaDados()));
    if (!m_idiomas->carregar(pastaArquivo)) return;
    if (m_idiomas->preencherMenu(*m_mnuIdioma) > 0) m_mnuIdioma->menuAction()->setVisible(true);
    // The system name has the form language_COUNTRY, such as en_US, and is compared as a whole
    // with TIdiomas::ORIGINAL.
    const QString localidade = m_opcoes.Localidade.isEmpty() ? QLocale::system().name() : m_opcoes.Localidade;
    if (localidade != QString::fromLatin1(TIdiomas::ORIGINAL)) {
        const QStringList oferecidos = m_idiomas->idiomas();
        // Index 1 is the second language offered, and it is used for every locale other than the
        // original: with a list of two, both en_US and de_DE select the second. With one entry or
        // none the language stays as it is.
        if (oferecidos.size() > 1) m_idiomas->mudar(oferecidos.at(1));
        // Puts the plain title back, because the constructor appends the version to whatever the
        // caption is after this method returns.
        setWindowTitle(QString::fromLatin1(TITULO));
    }
}

// Keeps the entries marked for direct query and copies just address, port and serial number: of
// three entries with one marked, one record is added. The vector is appended to and not cleared,
// so a second call would duplicate the devices.
void TFormZEDAPrincipal::carregarManuais()
{
    const TListaConfigVTR1 entradas = CarregarConfigsVTR1(arquivoConfig());
    for (const TConfiguracaoVTR1& entrada : entradas) {
        if (!entrada.ConsultarDireto) continue;
        TInfoColetorVTR1 registro;
        registro.EnderecoIP = entrada.EnderecoIP;
        registro.Porta = entrada.Porta;
        TextoParaSerie(entrada.NumSerie, registro.Info.NumSerie);
        m_manuais.push_back(registro);
    }
}

bool TFormZEDAPrincipal::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && !m_ativado) {
        // Set before the timer is queued, so a second activation arriving before primeiraAtivacao
        // has run does not schedule it again. The window is the timer's context object, so the
        // call is dropped if the window is destroyed first.
        m_ativado = true;
        // After the activation is handled, so the window is drawn first.
        QTimer::singleShot(0, this, guarded([this] { primeiraAtivacao(); }));
    }
    return QMainWindow::event(e);
}

void TFormZEDAPrincipal::primeiraAtivacao()
{
    m_lista->clear();
    m_lista->definirLarguraFixa(COL_SERVIDOR, TListaEquipamentos::LARGURA_MINIMA);
    // repaint draws at once, whereas update would wait for the event loop. The cleared list is
    // thus on screen before recarregar begins.
    repaint();
    recarregar();
}

void TFormZEDAPrincipal::changeEvent(QEvent* e)
{
    // m_status is created after the other widgets that traduzir writes to, so a non-null pointer
    // means they all exist. The check covers a language change that arrives while the window is
    // still being built.
    if (e->type() == QEvent::LanguageChange && m_status) traduzir();
    QMainWindow::changeEvent(e);
}

// Stops monitoring before the window closes and clears the flag with it, so monitorando() agrees
// with the stopped monitor if the object lives on after closing.
void TFormZEDAPrincipal::closeEvent(QCloseEvent* e)
{
    m_monitor->parar();
    m_monitorando = false;
    QMainWindow::closeEvent(e);
}

// Called by the constructor and on each language change, so everything here must be repeatable: it
// sets texts and creates nothing. Texts that depend on state, such as the multi-window panel, are
// worked out again from the current members.
void TFormZEDAPrincipal::traduzir()
{
    m_mnuArquivo->setTitle(tr("&Arquivo"));
    m_mnuEquipamentos->setTitle(tr("&Equipamentos"));
    m_mnuAvancado->setTitle(tr("Avançado"));
    m_mnuMais->setTitle(tr("&Mais"));
    m_mnuIdioma->setTitle(tr("Idioma"));
    m_mnuAjuda->setTitle(tr("Aj&uda"));
    m_popAvancado->setTitle(tr("Avançado"));

    m_actCarregarFirmware->setText(tr("Carregar arquivo de firmware..."));
    for (QAction* a : {m_actAtualizarFirmware, m_popAtualizarFirmware})
        a->setText(tr("Atualizar firmware..."));
    for (QAction* a : {m_actRecarregar, m_popRecarregar})
        a->setText(tr("Recarregar lista"));
    for (QAction* a : {m_actSelecionarTodos, m_popSelecionarTodos})
        a->setText(tr("Selecionar todos"));
    for (QAction* a : {m_actCopiarLista, m_popCopiarLista})
        a->setText(tr("Copiar lista"));
    m_actVerConfigStatus->setText(tr("Ver config/status"));
    for (QAction* a : {m_actConfiguracoes, m_popConfiguracoes})
        a->setText(tr("Configurações..."));
    for (QAction* a : {m_actTestes, m_popTestes})
        a->setText(tr("Testes de hardware..."));
    // These two are set separately because their texts differ: the pop-up's has a mnemonic on the
    // R and the main menu's has none.
    m_actResetCompleto->setText(tr("Reset completo"));
    m_popResetCompleto->setText(tr("&Reset completo"));
    for (QAction* a : {m_actInvocarBootLoader, m_popInvocarBootLoader})
        a->setText(tr("Invocar Boot Loader"));
    for (QAction* a : {m_actResetBootLoader, m_popResetBootLoader})
        a->setText(tr("Reset (só funciona em boot loader)"));
    for (QAction* a : {m_actRestaurarConfiguracoes, m_popRestaurarConfiguracoes})
        a->setText(tr("Restaurar configurações..."));
    m_actOpcoesBusca->setText(tr("Opções de busca..."));
    m_actAdicionarEquipamento->setText(tr("Adicionar equipamento..."));
    m_actLimparARP->setText(tr("Limpar Tabela ARP"));
    m_actSobre->setText(tr("Sobre o ZEDA..."));

    m_btnRecarregar->setText(tr("Recarregar"));
    m_btnRecarregar->setToolTip(tr("Recarregar lista (F5)"));
    m_btnFirmware->setText(tr("Firmware..."));
    m_btnFirmware->setToolTip(tr("Carregar arquivo de firmware (Ctrl+O)"));
    m_btnAtualizar->setText(tr("Atualizar"));
    m_btnAtualizar->setToolTip(tr("Atualizar firmware"));
    m_btnConfigs->setText(tr("Configs..."));
    m_btnConfigs->setToolTip(tr("Configurações"));
    m_btnTestes->setText(tr("Testes..."));
    m_btnTestes->setToolTip(tr("Testes de hardware (Ctrl+T)"));
    m_btnChave->setText(tr("Chave..."));
    m_btnChave->setToolTip(tr("Chave do equipamento"));
    m_btnUsarChave->setText(tr("Usar chave"));

    m_lblPortaEmUso1->setText(tr("A porta 5546/udp está sendo usada por outra aplicação."));
    m_lblPortaEmUso2->setText(tr("Após parar a aplicação, a lista de coletores será atualizada."));

    m_status->definirDica(0, tr("Monitorar novos equipamentos automaticamente"));
    m_status->definirDica(1, tr("Multi-janela: permite abrir múltiplas janelas de teste"));
    m_status->definirDica(2, tr("Arquivo de firmware a ser usado (duplo clique para alterar)"));
    m_status->definirTexto(1, m_multiJanela ? tr("MJ: sim") : tr("MJ: não"));
    m_lista->traduzir();
    m_detalhes->traduzir();

    // What the language change refreshes: the count, the caption and the
    // monitoring panel.
    atualizarContagem();
    // The base caption is still empty during the constructor's first translation. Monitoring is
    // off then, so its panel is set directly to "não" and the caption is left alone.
    if (!m_tituloBase.isEmpty())
        atualizarTituloEMonitor();
    else
        m_status->definirTexto(0, tr("Monitorar: não"));
}

// An empty path in the options means the default location. The choice is made anew on each call
// and nothing is cached.
std::string TFormZEDAPrincipal::arquivoConfig() const
{
    return m_opcoes.ArquivoConfig.empty() ? CaminhoConfigZEDA() : m_opcoes.ArquivoConfig;
}

// Call this at most once: the panel gets its layout here, and a widget accepts no second one while
// it has the first. Details, status bar and menus stay behind in the hidden window. Adding a
// widget to the new layout also makes the panel its parent, so the list leaves its splitter and
// the bar its old row.
WId TFormZEDAPrincipal::embutir()
{
    showMinimized();
    // The panel takes the tool bar and the list and becomes a window of its
    // own, which the host places inside one of its windows; the handlers stay
    // this (hidden) window's.
    m_pnlEmbutido->show();
    // The key panel goes along: "Chave..." shows it beside the tool bar, which
    // would otherwise be in the hidden window.
    auto* topo = new QHBoxLayout;
    topo->setContentsMargins(0, 0, 0, 0);
    topo->addWidget(m_barra);
    topo->addWidget(m_pnlChave);
    topo->addStretch();
    auto* layout = new QVBoxLayout(m_pnlEmbutido);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(topo);
    // The progress panel too, so a full reset shows it in the host's window.
    layout->addWidget(m_pnlProgresso);
    layout->addWidget(m_lista, 1);
    // Without a parent the panel becomes a top-level window. setParent also hides it, which is why
    // it has to be shown again at the end.
    m_pnlEmbutido->setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
    // From here on the destructor has to delete the panel, together with the widgets moved into
    // it.
    m_embutido = true;
    // Read after setParent, since turning the panel into a top-level window can give it a new
    // native handle and an earlier id would then be stale. winId creates the handle if there is
    // none yet.
    const WId id = m_pnlEmbutido->winId();
    hide();
    m_pnlEmbutido->show();
    return id;
}

}  // namespace zeda
