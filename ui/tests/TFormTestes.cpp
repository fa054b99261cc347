// The tests window's construction: the header, the tabs with their sections,
// the Information page's own group, the notifier and the connector's
// callbacks; and its closing.

#include "ui/tests/TFormTestes.h"

#include "app/ColunasEquipamento.h"
#include "app/TTestDriver.h"
#include "protocol/TConectorVTR1.h"
#include "support/TLog.h"
#include "support/VersaoArquivo.h"
#include "ui/common/Mensagens.h"
#include "ui/common/TNotificador.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

namespace zeda {
namespace {

// One tab: its enum value, its object name and its title. The title is only marked for translation
// here and is translated when traduzir applies it.
struct DescricaoPagina {
    PaginaTestes pagina;
    const char* nome;
    const char* titulo;
};

// An entry's position is also its tab index: criarPaginas adds the tabs in this order and traduzir
// sets the titles by position, while other code finds a tab through the numeric value of
// PaginaTestes. Each entry must therefore sit at the position equal to its enum value, or sections
// land on the wrong tab.
const std::array<DescricaoPagina, 10> PAGINAS = {{
    {PaginaTestes::Informacoes, "tbsInformacoes", QT_TRANSLATE_NOOP("zeda::TFormTestes", "Informações")},
    {PaginaTestes::Dispositivos, "tbsDispositivos", QT_TRANSLATE_NOOP("zeda::TFormTestes", "Dispositivos")},
    {PaginaTestes::Mensagens, "tbsMensagens", QT_TRANSLATE_NOOP("zeda::TFormTestes", "Mensagens")},
    {PaginaTestes::Imagem, "tbsImagem", QT_TRANSLATE_NOOP("zeda::TFormTestes", "Imagem")},
    {PaginaTestes::Notificacoes, "tbsNotificacoes", QT_TRANSLATE_NOOP("zeda::TFormTestes", "Notificações")},
    {PaginaTestes::Configuracao, "tbsConfiguracao", QT_TRANSLATE_NOOP("zeda::TFormTestes", "Configuração")},
    {PaginaTestes::Etc, "tbsEtc", QT_TRANSLATE_NOOP("zeda::TFormTestes", "Etc.")},
    {PaginaTestes::Arquivos, "tbsArquivosVTR3", QT_TRANSLATE_NOOP("zeda::TFormTestes", "Arquivos")},
    {PaginaTestes::ConfigurarIP, "tbsConfigurarIP", QT_TRANSLATE_NOOP("zeda::TFormTestes", "Config. IP")},
    {PaginaTestes::Interno, "tbsInterno", QT_TRANSLATE_NOOP("zeda::TFormTestes", "(interno)")},
}};

// The one number serves as tab index and as index into m_paginas and m_pilhas.
std::size_t indice(PaginaTestes pagina)
{
    return static_cast<std::size_t>(pagina);
}

}  // namespace

// The order of the steps matters. The pages must exist before criarInformacoes inserts into one,
// and the notifier before ligarConector takes its queue. The sections come last because their
// constructors receive this window as their context and may ask it for pages, connector or
// notifier.
TFormTestes::TFormTestes(std::string arquivoConfig, QWidget* parent, const FabricaSecoes& fabrica)
    : QDialog(parent), m_arquivoConfig(std::move(arquivoConfig)), m_driver(std::make_unique<TTestDriver>()),
      m_filaFechada(std::make_shared<FilaNotificacoes>())
{
    setObjectName(QStringLiteral("frmTestes"));
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // Closed from the start: this queue only stands in for the notifier while m_notificador is
    // null, so Notificador() can return a reference at any time.
    m_filaFechada->close();

    auto* layout = new QVBoxLayout(this);
    criarCabecalho(layout);
    criarPaginas(layout);
    criarInformacoes();

    m_notificador = new TNotificador(this);
    m_notificador->setObjectName(QStringLiteral("notTestes"));
    m_notificador->setHandler([this](std::unique_ptr<TNotificacao> n) { tratarNotificacao(*n); });
    ligarConector();

    criarSecoes(fabrica);
    // Everything the driver log can record is wanted while a device is tested.
    RegistrarTodas = true;

    // The controls were created without texts; this fills them in for the first time.
    traduzir();
    m_pctGeral->setCurrentIndex(0);
    resize(900, 680);
}

// Does the closing work if the window was never closed; otherwise fechar returns at once. The
// sections are deleted by hand although their tabs are their Qt parents: a deleted widget leaves
// its parent, so the base class does not free it a second time.
TFormTestes::~TFormTestes()
{
    fechar();
    // Controls still send signals (a focus change) while the window's base
    // destroys them, after this object's members are gone.
    m_cboNumSerie->lineEdit()->removeEventFilter(this);
    for (QObject* filho : findChildren<QObject*>())
        filho->disconnect(this);
    // The sections go before the driver and the notifier they may refer to.
    for (SecaoCriada& s : m_secoes)
        delete s.secao;
    m_secoes.clear();
}

void TFormTestes::criarCabecalho(QVBoxLayout* layout)
{
    m_lblNumSerie = new QLabel(this);
    m_cboNumSerie = new QComboBox(this);
    m_cboNumSerie->setObjectName(QStringLiteral("cboNumSerie"));
    m_cboNumSerie->setEditable(true);
    // With another policy, pressing Enter would add the typed text as an item, and the item
    // indexes would no longer match m_selecionaveis.
    m_cboNumSerie->setInsertPolicy(QComboBox::NoInsert);
    m_cboNumSerie->setMinimumContentsLength(19);
    m_lblNumSerie->setBuddy(m_cboNumSerie);
    // Lets eventFilter see the edit lose focus, which is when SairDoNumSerie rewrites the typed
    // serial.
    m_cboNumSerie->lineEdit()->installEventFilter(this);

    m_lblEnderecoIP = new QLabel(this);
    m_edtEnderecoIP = new QLineEdit(this);
    m_edtEnderecoIP->setObjectName(QStringLiteral("edtEnderecoIP"));
    m_edtEnderecoIP->setMinimumWidth(150);
    m_lblEnderecoIP->setBuddy(m_edtEnderecoIP);

    m_chkAtivarComunicacao = new QCheckBox(this);
    m_chkAtivarComunicacao->setObjectName(QStringLiteral("chkAtivarComunicacao"));
    m_chkTimeoutGrande = new QCheckBox(this);
    m_chkTimeoutGrande->setObjectName(QStringLiteral("chkTimeoutGrande"));
    m_lblTituloTipo = new QLabel(this);
    m_lblTipo = new QLabel(QStringLiteral("---"), this);
    m_lblTipo->setObjectName(QStringLiteral("lblTipo"));
    m_lblTipo->setMinimumWidth(60);
    QFont negrito = m_lblTipo->font();
    negrito.setBold(true);
    m_lblTipo->setFont(negrito);
    m_btnFechar = new QPushButton(this);
    m_btnFechar->setObjectName(QStringLiteral("btnFechar"));
    // In a dialog, push buttons are auto-default, so Enter in an edit could otherwise press this
    // one and close the window.
    m_btnFechar->setAutoDefault(false);

    auto* cabecalho = new QHBoxLayout;
    cabecalho->addWidget(m_lblNumSerie);
    cabecalho->addWidget(m_cboNumSerie);
    cabecalho->addSpacing(8);
    cabecalho->addWidget(m_lblEnderecoIP);
    cabecalho->addWidget(m_edtEnderecoIP);
    cabecalho->addSpacing(8);
    cabecalho->addWidget(m_chkAtivarComunicacao);
    cabecalho->addWidget(m_chkTimeoutGrande);
    cabecalho->addSpacing(8);
    cabecalho->addWidget(m_lblTituloTipo);
    cabecalho->addWidget(m_lblTipo);
    cabecalho->addStretch(1);
    cabecalho->addWidget(m_btnFechar);
    layout->addLayout(cabecalho);

    // Any setChecked that changes the box runs this and really switches communication. Code that
    // only wants the box to show the state must block its signals first, as desmarcarComunicacao
    // does.
    connect(m_chkAtivarComunicacao, &QCheckBox::toggled, this,
            guarded([this](bool ligar) { alternarComunicacao(ligar); }));
    connect(m_chkTimeoutGrande, &QCheckBox::toggled, this,
            guarded([this](bool grande) { Conector().DefinirTimeout(grande ? TIMEOUT_GRANDE_MS : 0); }));
    // Unchecking the box switches communication off through its toggled signal before the window
    // starts to close.
    connect(m_btnFechar, &QPushButton::clicked, this, guarded([this] {
                m_chkAtivarComunicacao->setChecked(false);
                close();
            }));
    // activated is sent only for a choice made by the user, so setCurrentIndex in the code does
    // not come back here.
    connect(m_cboNumSerie, &QComboBox::activated, this, guarded([this](int i) { SelecionarDispositivo(i); }));
    // The type shown belongs to the device last activated, so any change of the serial text clears
    // it. Methods that refill the combo without changing the device block its signals to keep the
    // label.
    connect(m_cboNumSerie, &QComboBox::editTextChanged, this,
            guarded([this] { m_lblTipo->setText(QStringLiteral("---")); }));
    connect(m_edtEnderecoIP, &QLineEdit::textChanged, this, guarded([this] { enderecoEditado(); }));
}

// Builds each tab as a page holding a scroll area whose content widget has a vertical stack.
// m_paginas keeps the outer pages and m_pilhas the stacks, both in tab order, so one index finds
// the tab, its page and its stack.
void TFormTestes::criarPaginas(QVBoxLayout* layout)
{
    m_pctGeral = new QTabWidget(this);
    m_pctGeral->setObjectName(QStringLiteral("pctGeral"));
    for (const DescricaoPagina& d : PAGINAS) {
        auto* pagina = new QWidget;
        pagina->setObjectName(QString::fromLatin1(d.nome));
        auto* rolagem = new QScrollArea(pagina);
        rolagem->setWidgetResizable(true);
        rolagem->setFrameShape(QFrame::NoFrame);
        auto* conteudo = new QWidget(rolagem);
        auto* pilha = new QVBoxLayout(conteudo);
        // The stretch stays the last item of the stack; whatever is added later must go in above
        // it.
        pilha->addStretch(1);
        rolagem->setWidget(conteudo);
        auto* layoutPagina = new QVBoxLayout(pagina);
        layoutPagina->setContentsMargins(0, 0, 0, 0);
        layoutPagina->addWidget(rolagem);
        m_pctGeral->addTab(pagina, QString());
        m_paginas.push_back(pagina);
        m_pilhas.push_back(pilha);
    }
    // Hiding a tab keeps its index, so the positions of the other pages do not shift.
    m_pctGeral->setTabVisible(static_cast<int>(indice(PaginaTestes::Interno)), false);
    layout->addWidget(m_pctGeral, 1);
    // Connected after the tabs are added, because adding the first tab to an empty QTabWidget
    // already sends currentChanged.
    connect(m_pctGeral, &QTabWidget::currentChanged, this, guarded([this](int i) { paginaMudou(i); }));
}

// Runs before criarSecoes, which keeps this group above the sections of the same tab.
void TFormTestes::criarInformacoes()
{
    m_grpIdentificacao = new QGroupBox;
    m_grpIdentificacao->setObjectName(QStringLiteral("grpIdentificacao"));
    m_lblNumSerieLido = new QLabel(m_grpIdentificacao);
    m_edtNumSerie = new QLineEdit(m_grpIdentificacao);
    m_edtNumSerie->setObjectName(QStringLiteral("edtNumSerie"));
    m_btnLerNumSerie = new QPushButton(m_grpIdentificacao);
    m_btnLerNumSerie->setObjectName(QStringLiteral("btnLerNumSerie"));
    m_lblVersao = new QLabel(m_grpIdentificacao);
    m_edtVersao = new QLineEdit(m_grpIdentificacao);
    m_edtVersao->setObjectName(QStringLiteral("edtVersao"));
    m_btnLerVersao = new QPushButton(m_grpIdentificacao);
    m_btnLerVersao->setObjectName(QStringLiteral("btnLerVersao"));
    m_chkMostrarAoAtivar = new QCheckBox(m_grpIdentificacao);
    m_chkMostrarAoAtivar->setObjectName(QStringLiteral("chkMostrarAoAtivar"));
    m_chkMostrarAoAtivar->setChecked(true);
    for (QPushButton* b : {m_btnLerNumSerie, m_btnLerVersao})
        b->setAutoDefault(false);

    auto* grade = new QGridLayout(m_grpIdentificacao);
    grade->addWidget(m_lblNumSerieLido, 0, 0);
    grade->addWidget(m_edtNumSerie, 0, 1);
    grade->addWidget(m_btnLerNumSerie, 0, 2);
    grade->addWidget(m_lblVersao, 1, 0);
    grade->addWidget(m_edtVersao, 1, 1);
    grade->addWidget(m_btnLerVersao, 1, 2);
    grade->addWidget(m_chkMostrarAoAtivar, 2, 0, 1, 3);
    // The empty fourth column takes the spare width, so the edits and buttons stay together on the
    // left.
    grade->setColumnStretch(3, 1);

    QVBoxLayout* pilha = m_pilhas[indice(PaginaTestes::Informacoes)];
    // count() - 1 is the slot just above the stretch. Here the stack holds only the stretch, so
    // count() is 1 and the group goes in at 0; the next widget finds a count of 2 and goes in at
    // 1, below the group.
    pilha->insertWidget(pilha->count() - 1, m_grpIdentificacao);

    connect(m_btnLerNumSerie, &QPushButton::clicked, this, guarded([this] { LerNumSerie(); }));
    connect(m_btnLerVersao, &QPushButton::clicked, this, guarded([this] { LerVersao(); }));
}

void TFormTestes::criarSecoes(const FabricaSecoes& fabrica)
{
    // m_secoes stays empty until the factory returns, so a call through paraCadaSecao made while a
    // section is being constructed reaches no section.
    m_secoes = fabrica(*this);
    for (const SecaoCriada& s : m_secoes) {
        QVBoxLayout* pilha = m_pilhas[indice(s.pagina)];
        // Above the stretch that keeps the stack at the top of its tab.
        pilha->insertWidget(pilha->count() - 1, s.secao);
    }
}

void TFormTestes::ligarConector()
{
    TConectorVTR1& conector = Conector();
    // The device's notifications, images and frames arrive on other threads:
    // each only goes into the queue, which outlives the window's notifier.
    std::shared_ptr<INotificador> fila = m_notificador->sharedInterface();
    conector.DefinirOnNotificacao([fila](TConectorVTR1& c, NotificacaoPtr notificacao) {
        fila->notify(std::make_unique<TNotificacao>(KIND_NOTIFICACAO,
                                                    std::shared_ptr<TNotificacaoVTR1>(std::move(notificacao)),
                                                    TextoEndereco(c.IP(), c.Porta())));
    });
    m_driver->SetImageCallback([fila](GrayImagePtr imagem, std::int32_t leitor) {
        fila->notify(std::make_unique<TNotificacao>(KIND_IMAGEM, std::shared_ptr<TGrayImage>(std::move(imagem)),
                                                    std::to_string(leitor)));
    });
    m_driver->SetVideoCallback([fila](Bytes buffer, std::int32_t tamanho) {
        fila->notify(std::make_unique<TNotificacao>(KIND_VIDEO, std::make_shared<Bytes>(std::move(buffer)),
                                                    std::to_string(tamanho)));
    });
    conector.DefinirOpcao(OPCAO_IMAGEM_PERDIDA, true);
}

// Runs at the end of construction and again at each language change, so it sets only fixed
// captions and leaves alone what the user typed or the device answered.
void TFormTestes::traduzir()
{
    setWindowTitle(tr("Testes de hardware") + QStringLiteral(" - ZEDA ") + QString::fromStdString(VersaoArquivo()));
    m_lblNumSerie->setText(tr("Número de série:"));
    m_lblEnderecoIP->setText(tr("Endereço IP:"));
    m_chkAtivarComunicacao->setText(tr("&Ativar comunicação"));
    m_chkTimeoutGrande->setText(tr("Timeout grande"));
    m_lblTituloTipo->setText(tr("Tipo:"));
    m_btnFechar->setText(tr("Fechar"));
    for (std::size_t i = 0; i < PAGINAS.size(); ++i)
        m_pctGeral->setTabText(static_cast<int>(i), tr(PAGINAS[i].titulo));
    m_grpIdentificacao->setTitle(tr("Identificação"));
    m_lblNumSerieLido->setText(tr("Número de série:"));
    m_lblVersao->setText(tr("Versão:"));
    m_btnLerNumSerie->setText(tr("Ler"));
    m_btnLerVersao->setText(tr("Ler"));
    m_chkMostrarAoAtivar->setText(tr("Mostrar ao ativar comunicação"));
}

void TFormTestes::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        traduzir();
        paraCadaSecao([](TSecaoTestes& s) { s.Retraduzir(); });
    }
    QDialog::changeEvent(event);
}

// Runs after QTabWidget has already switched. While the change is locked it can only put the old
// tab back: locked on tab 3, a click on tab 5 returns to 3 and no section is told.
void TFormTestes::paginaMudou(int indiceAtual)
{
    if (m_trocaBloqueada && indiceAtual != m_paginaBloqueada) {
        // Without the blocker, going back would send currentChanged and enter this method again.
        const QSignalBlocker bloqueio(m_pctGeral);
        m_pctGeral->setCurrentIndex(m_paginaBloqueada);
        return;
    }
    for (const SecaoCriada& s : m_secoes)
        if (static_cast<int>(indice(s.pagina)) == indiceAtual) s.secao->AoMostrarPagina();
}

// Locks the tab that is current at the time of the call. The index is stored when unlocking too,
// but paginaMudou reads it only while the lock is on.
void TFormTestes::BloquearTrocaPagina(bool bloquear)
{
    m_trocaBloqueada = bloquear;
    m_paginaBloqueada = m_pctGeral->currentIndex();
}

// Gives the outer page of the tab, not the content widget inside its scroll area.
QWidget* TFormTestes::Pagina(PaginaTestes pagina)
{
    return m_paginas[indice(pagina)];
}

// The driver owns the connector, so the reference is valid only as long as this window.
TConectorVTR1& TFormTestes::Conector()
{
    return m_driver->Conector();
}

// Falls back to the closed queue before the notifier is created and after fechar has deleted it.
INotificador& TFormTestes::Notificador()
{
    if (m_notificador) return *m_notificador;
    return *m_filaFechada;
}

// For holders that may outlast the notifier: the shared pointer keeps the queue itself alive.
std::shared_ptr<INotificador> TFormTestes::NotificadorCompartilhado()
{
    if (m_notificador) return m_notificador->sharedInterface();
    return m_filaFechada;
}

// Passes every notification to every section, whatever its kind and whichever tab is showing.
void TFormTestes::tratarNotificacao(const TNotificacao& notificacao)
{
    paraCadaSecao([&](TSecaoTestes& s) { s.AoNotificar(notificacao); });
}

// Calls the sections in the order they were created, those on hidden tabs included. f must not add
// or remove sections, since that would break the loop over m_secoes.
void TFormTestes::paraCadaSecao(const std::function<void(TSecaoTestes& secao)>& f)
{
    for (const SecaoCriada& s : m_secoes)
        f(*s.secao);
}

void TFormTestes::closeEvent(QCloseEvent* event)
{
    fechar();
    QDialog::closeEvent(event);
}

void TFormTestes::reject()
{
    fechar();
    QDialog::reject();
    if (testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
}

// Reached from closeEvent and again from the destructor. The flag is set before any other work, so
// a second or nested call does nothing. The notifier is not created again, so a closed window
// cannot be put back to use.
void TFormTestes::fechar()
{
    if (m_fechada) return;
    m_fechada = true;
    // Unchecking the box runs DesativarComunicacao through its toggled signal. The other branch
    // covers a driver that is running while the box is already clear.
    if (m_chkAtivarComunicacao->isChecked()) {
        m_chkAtivarComunicacao->setChecked(false);
    } else if (m_driver->Started()) {
        DesativarComunicacao();
    }
    // The sections hear AoFechar after AoDesativar, while the notifier still exists.
    paraCadaSecao([](TSecaoTestes& s) { s.AoFechar(); });
    // Items still queued are dropped with the notifier; later posts too.
    delete m_notificador;
    // From here on Notificador() and NotificadorCompartilhado() give out the closed queue instead
    // of a deleted object.
    m_notificador = nullptr;
    m_driver->Stop();
    // The callbacks are emptied only once the driver has stopped; their captured references to the
    // queue go with them.
    Conector().DefinirOnNotificacao({});
    m_driver->SetImageCallback({});
    m_driver->SetVideoCallback({});
}

}  // namespace zeda
