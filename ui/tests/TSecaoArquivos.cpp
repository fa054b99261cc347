/*
 * Shows a local folder beside the device's file list and starts the transfers, renames and
 * deletions between them. Local navigation goes through abrirPasta, which fixes m_pastaVista,
 * fills the view and saves the folder in the settings of the selected device. The remote list is
 * rebuilt by listarRemotos inside a transfer session, and each remote item keeps the device's name
 * for its file in PAPEL_NOME, apart from the editable caption. The two transfer buttons depend on
 * both the communication state and a selection, so they are recomputed whenever either may have
 * changed without a signal.
 */
#include "ui/tests/TSecaoArquivos.h"

#include "app/ConfiguracaoZEDA.h"
#include "app/ListagemDiretorio.h"
#include "protocol/TConectorVTR1.h"
#include "ui/common/Mensagens.h"
#include "ui/tests/RotinasTestes.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sstream>

namespace zeda {

namespace {

constexpr int PAPEL_PASTA = Qt::UserRole + 1;  // a local item that is a folder
constexpr int PAPEL_NOME = Qt::UserRole + 2;   // a remote item's name before an edit
constexpr int INTERVALO_LISTAR_MS = 50;

QString semSeparadorFinal(QString pasta)
{
    while (pasta.size() > 1 && (pasta.endsWith(QLatin1Char('/')) || pasta.endsWith(QLatin1Char('\\')))) pasta.chop(1);
    return pasta;
}

}  // namespace

TSecaoArquivos::TSecaoArquivos(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secaoArquivos"));
    criarControles();
    criarMenus();
    // Needs the widgets and the menu actions to exist already, because it sets texts on both.
    traduzirTextos();
    // The local folder starts as the executable's folder.
    m_edtPastaLocal->setText(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

TSecaoArquivos::~TSecaoArquivos() = default;

void TSecaoArquivos::criarControles()
{
    m_edtPastaLocal = new QLineEdit(this);
    m_edtPastaLocal->setObjectName(QStringLiteral("edtPastaLocal"));
    // Lets eventFilter turn Enter in this edit into a click on m_btnIr.
    m_edtPastaLocal->installEventFilter(this);
    m_btnEscolherPasta = new QPushButton(QStringLiteral("..."), this);
    m_btnEscolherPasta->setObjectName(QStringLiteral("btnEscolherPasta"));
    m_btnIr = new QPushButton(this);
    m_btnIr->setObjectName(QStringLiteral("btnIr"));
    m_btnAcima = new QPushButton(this);
    m_btnAcima->setObjectName(QStringLiteral("btnAcima"));

    m_shvLocal = new QListWidget(this);
    m_shvLocal->setObjectName(QStringLiteral("shvLocal"));
    m_shvLocal->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_btnDownloadLista = new QPushButton(QStringLiteral("<<"), this);
    m_btnDownloadLista->setObjectName(QStringLiteral("btnDownloadLista"));
    m_btnDownloadLista->setEnabled(false);
    m_btnUploadLista = new QPushButton(QStringLiteral(">>"), this);
    m_btnUploadLista->setObjectName(QStringLiteral("btnUploadLista"));
    m_btnUploadLista->setEnabled(false);
    m_btnAtualizarBase = new QPushButton(QStringLiteral("Base"), this);
    m_btnAtualizarBase->setObjectName(QStringLiteral("btnAtualizarBase"));

    m_lvwRemoto = new QTreeWidget(this);
    m_lvwRemoto->setObjectName(QStringLiteral("lvwRemoto"));
    m_lvwRemoto->setColumnCount(3);
    m_lvwRemoto->setRootIsDecorated(false);
    m_lvwRemoto->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only the platform's edit key opens the caption editor from the list, so a double-click
    // starts no rename; the menu action opens it by calling editItem directly.
    m_lvwRemoto->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // With this policy the tree emits customContextMenuRequested, which menuRemoto answers,
    // instead of handling the menu itself.
    m_lvwRemoto->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lvwRemoto->installEventFilter(this);
    m_btnListarArquivosVTR3 = new QPushButton(this);
    m_btnListarArquivosVTR3->setObjectName(QStringLiteral("btnListarArquivosVTR3"));
    m_lblTempo = new QLabel(this);
    m_lblTempoTransferencia = new QLabel(QStringLiteral("----"), this);
    m_lblTempoTransferencia->setObjectName(QStringLiteral("lblTempoTransferencia"));

    auto* barraPasta = new QHBoxLayout;
    barraPasta->addWidget(m_edtPastaLocal, 1);
    barraPasta->addWidget(m_btnEscolherPasta);
    barraPasta->addWidget(m_btnIr);
    barraPasta->addWidget(m_btnAcima);

    auto* botoes = new QVBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_btnDownloadLista);
    botoes->addWidget(m_btnUploadLista);
    botoes->addSpacing(12);
    botoes->addWidget(m_btnAtualizarBase);
    botoes->addStretch();

    auto* barraRemota = new QHBoxLayout;
    barraRemota->addWidget(m_btnListarArquivosVTR3);
    barraRemota->addStretch();
    barraRemota->addWidget(m_lblTempo);
    barraRemota->addWidget(m_lblTempoTransferencia);

    auto* esquerda = new QVBoxLayout;
    esquerda->addLayout(barraPasta);
    esquerda->addWidget(m_shvLocal, 1);
    auto* direita = new QVBoxLayout;
    direita->addLayout(barraRemota);
    direita->addWidget(m_lvwRemoto, 1);

    auto* principal = new QHBoxLayout(this);
    principal->addLayout(esquerda, 1);
    principal->addLayout(botoes);
    principal->addLayout(direita, 1);

    // The cancel button of the transfer panel is not in this list, so whatever is applied to these
    // controls leaves it alone.
    m_controlesPagina = {m_edtPastaLocal,    m_btnEscolherPasta, m_btnIr,     m_btnAcima,
                         m_shvLocal,         m_btnDownloadLista, m_btnUploadLista, m_btnAtualizarBase,
                         m_lvwRemoto,        m_btnListarArquivosVTR3};

    // The transfer panel floats over the page, centred, outside the layout.
    m_pnlTransferencia = new QFrame(this);
    m_pnlTransferencia->setObjectName(QStringLiteral("pnlTransferencia"));
    static_cast<QFrame*>(m_pnlTransferencia)->setFrameShape(QFrame::Panel);
    static_cast<QFrame*>(m_pnlTransferencia)->setFrameShadow(QFrame::Raised);
    // A child widget paints no background of its own by default; without this the controls beneath
    // would show through the floating panel.
    m_pnlTransferencia->setAutoFillBackground(true);
    m_lblTransferencia = new QLabel(m_pnlTransferencia);
    m_lblTransferencia->setObjectName(QStringLiteral("lblTransferencia"));
    m_lblTamArquivo = new QLabel(m_pnlTransferencia);
    m_lblTamArquivo->setObjectName(QStringLiteral("lblTamArquivo"));
    m_lblTempoDecorrido = new QLabel(m_pnlTransferencia);
    m_lblTempoDecorrido->setObjectName(QStringLiteral("lblTempoDecorridoTransferencia"));
    m_btnCancelarTransferencia = new QPushButton(m_pnlTransferencia);
    m_btnCancelarTransferencia->setObjectName(QStringLiteral("btnCancelarTransferencia"));
    m_prbTransferencia = new QProgressBar(m_pnlTransferencia);
    m_prbTransferencia->setObjectName(QStringLiteral("prbTransferencia"));
    auto* painel = new QVBoxLayout(m_pnlTransferencia);
    painel->addWidget(m_lblTransferencia);
    painel->addWidget(m_lblTamArquivo);
    painel->addWidget(m_lblTempoDecorrido);
    painel->addWidget(m_prbTransferencia);
    auto* cancelar = new QHBoxLayout;
    cancelar->addStretch();
    cancelar->addWidget(m_btnCancelarTransferencia);
    painel->addLayout(cancelar);
    m_pnlTransferencia->setFixedWidth(420);
    m_pnlTransferencia->hide();

    m_tmrListarArquivosVTR3 = new QTimer(this);
    m_tmrListarArquivosVTR3->setObjectName(QStringLiteral("tmrListarArquivosVTR3"));
    // One start gives one atualizar(). Starting it again before the 50 ms are over restarts the
    // wait, so a burst of requests ends in a single listing.
    m_tmrListarArquivosVTR3->setSingleShot(true);
    m_tmrListarArquivosVTR3->setInterval(INTERVALO_LISTAR_MS);

    connect(m_btnIr, &QPushButton::clicked, this, guarded([this] {
                m_pastaInformada = false;
                abrirPasta(semSeparadorFinal(m_edtPastaLocal->text()));
            }));
    connect(m_btnEscolherPasta, &QPushButton::clicked, this, guarded([this] { escolherPasta(); }));
    connect(m_btnAcima, &QPushButton::clicked, this, guarded([this] { irAcima(); }));
    connect(m_shvLocal, &QListWidget::itemDoubleClicked, this, guarded([this](QListWidgetItem* item) {
                // Files ignore the double-click; only folders are entered.
                if (!item->data(PAPEL_PASTA).toBool()) return;
                m_pastaInformada = false;
                abrirPasta(caminhoLocal(item->data(Qt::UserRole).toString()));
            }));
    connect(m_shvLocal, &QListWidget::itemSelectionChanged, this, [this] { atualizarBotaoUpload(); });
    connect(m_lvwRemoto, &QTreeWidget::itemSelectionChanged, this, [this] { atualizarBotaoDownload(); });
    connect(m_lvwRemoto, &QTreeWidget::customContextMenuRequested, this,
            guarded([this](const QPoint& p) { menuRemoto(p); }));
    // itemChanged fires for changes made by code as well as by the user, so code that alters items
    // blocks the tree's signals first.
    connect(m_lvwRemoto, &QTreeWidget::itemChanged, this,
            guarded([this](QTreeWidgetItem* item, int coluna) { itemRemotoEditado(item, coluna); }));
    connect(m_btnListarArquivosVTR3, &QPushButton::clicked, this, guarded([this] { atualizar(); }));
    connect(m_tmrListarArquivosVTR3, &QTimer::timeout, this, guarded([this] { atualizar(); }));
    connect(m_btnDownloadLista, &QPushButton::clicked, this, guarded([this] { baixarSelecionados(); }));
    connect(m_btnUploadLista, &QPushButton::clicked, this, guarded([this] { subirSelecionados(); }));
    connect(m_btnAtualizarBase, &QPushButton::clicked, this, guarded([this] { atualizarBase(); }));
    // The click only raises a flag and interrupts nothing by itself; a running transfer has to
    // look at m_cancelar to stop.
    connect(m_btnCancelarTransferencia, &QPushButton::clicked, this, [this] { m_cancelar = true; });
}

void TSecaoArquivos::criarMenus()
{
    m_mnuRemoto = new QMenu(this);
    m_mnuRemoto->setObjectName(QStringLiteral("mnuRemoto"));
    m_acBaixar = m_mnuRemoto->addAction(QString());
    m_acBaixar->setObjectName(QStringLiteral("mniBaixar"));
    m_acExcluir = m_mnuRemoto->addAction(QString());
    m_acExcluir->setObjectName(QStringLiteral("mniExcluir"));
    m_acRenomear = m_mnuRemoto->addAction(QString());
    m_acRenomear->setObjectName(QStringLiteral("mniRenomear"));
    m_mnuRemoto->addSeparator();
    m_acGerarLC0 = m_mnuRemoto->addAction(QString());
    m_acGerarLC0->setObjectName(QStringLiteral("mniGerarLC0"));
    m_acGerarLC1 = m_mnuRemoto->addAction(QString());
    m_acGerarLC1->setObjectName(QStringLiteral("mniGerarLC1"));
    connect(m_acBaixar, &QAction::triggered, this, guarded([this] { baixarPeloMenu(); }));
    connect(m_acExcluir, &QAction::triggered, this, guarded([this] {
                // A selected current item is deleted after a confirmation that quotes its name.
                // Otherwise the name is asked for, which also reaches a file that is not in the
                // list.
                if (m_lvwRemoto->currentItem() != nullptr && m_lvwRemoto->currentItem()->isSelected()) {
                    excluirComConfirmacao();
                } else {
                    excluirPerguntandoNome();
                }
            }));
    connect(m_acRenomear, &QAction::triggered, this, [this] {
        // This only opens the editor. The rename itself starts when the edited caption comes back
        // through itemChanged to itemRemotoEditado.
        if (QTreeWidgetItem* item = m_lvwRemoto->currentItem()) m_lvwRemoto->editItem(item, 0);
    });
    connect(m_acGerarLC0, &QAction::triggered, this, guarded([this] { gerarLC(0); }));
    connect(m_acGerarLC1, &QAction::triggered, this, guarded([this] { gerarLC(1); }));

    m_mnuUpload = new QMenu(this);
    m_mnuUpload->setObjectName(QStringLiteral("mnuUpload"));
    m_acSubirComo = m_mnuUpload->addAction(QString());
    m_acSubirComo->setObjectName(QStringLiteral("mniSubirComo"));
    m_acSubirComoOutro = m_mnuUpload->addAction(QString());
    m_acSubirComoOutro->setObjectName(QStringLiteral("mniSubirComoOutro"));
    connect(m_acSubirComo, &QAction::triggered, this, guarded([this] { subirUnico(QString()); }));
    connect(m_acSubirComoOutro, &QAction::triggered, this, guarded([this] { subirComoPerguntando(); }));
}

void TSecaoArquivos::traduzirTextos()
{
    // The captions of m_acBaixar and m_acExcluir are not set here: they depend on the selection,
    // and menuRemoto chooses them each time the menu opens.
    m_btnIr->setText(tr("&Ir"));
    m_btnAcima->setText(tr("Acima"));
    m_btnDownloadLista->setToolTip(tr("Baixar arquivos do equipamento para o computador"));
    m_btnUploadLista->setToolTip(tr("Subir arquivos do computador para o equipamento"));
    m_btnAtualizarBase->setToolTip(tr("Atualiza a base de impressões"));
    m_lblTempo->setText(tr("Tempo:"));
    m_lvwRemoto->setHeaderLabels({tr("Nome"), tr("Tamanho"), tr("Data/hora")});
    m_btnListarArquivosVTR3->setText(tr("Atualizar"));
    m_btnCancelarTransferencia->setText(tr("Cancelar"));
    m_acGerarLC0->setText(tr("Gerar arquivo LC (fmt.0)"));
    m_acGerarLC1->setText(tr("Gerar arquivo LC (fmt.1)"));
    m_acSubirComoOutro->setText(tr("Subir como..."));
    m_acRenomear->setText(tr("Renomear"));
}

void TSecaoArquivos::Retraduzir()
{
    traduzirTextos();
}

// ---------------------------------------------------------------- hooks

bool TSecaoArquivos::conjuntoA() const
{
    // The mask drops bit 7 before the comparison, so a modelo of 0x83 counts as 3 and belongs to
    // the set, while 6 does not, with or without that bit.
    const int modelo = m_contexto.Estado().modelo & 0x7F;
    return modelo == 3 || modelo == 4 || modelo == 5 || modelo == 7 || modelo == 8;
}

void TSecaoArquivos::AoAtivar()
{
    if (QTabWidget* abas = m_contexto.Paginas()) {
        abas->setTabVisible(abas->indexOf(m_contexto.Pagina(PaginaTestes::Arquivos)), conjuntoA());
    }
    // Drops the names of an earlier listing. Nothing is listed here, so the tree stays empty until
    // listarRemotos runs.
    m_lvwRemoto->clear();
    mostrarPastaDoEquipamento();
    // A change of the communication state emits no selection signal, so both buttons have to be
    // recomputed explicitly.
    atualizarBotaoUpload();
    atualizarBotaoDownload();
}

void TSecaoArquivos::AoDesativar()
{
    // Switched off outright, without consulting Estado(), so the result does not depend on whether
    // ativo has already been cleared when this hook runs.
    m_btnDownloadLista->setEnabled(false);
    m_btnUploadLista->setEnabled(false);
}

void TSecaoArquivos::AoSelecionar()
{
    mostrarPastaDoEquipamento();
}

void TSecaoArquivos::AoMostrarPagina()
{
    // The constructor, and mostrarPastaDoEquipamento while another page is in front, only write
    // the folder into the edit. The view catches up here, when the page is shown.
    if (m_pastaVista != semSeparadorFinal(m_edtPastaLocal->text())) abrirPasta(semSeparadorFinal(m_edtPastaLocal->text()));
}

void TSecaoArquivos::AoFechar()
{
    // A refresh still pending must not start on a closing window; the flag below asks a running
    // transfer to end.
    m_tmrListarArquivosVTR3->stop();
    m_cancelar = true;
}

bool TSecaoArquivos::paginaAtiva() const
{
    QTabWidget* abas = m_contexto.Paginas();
    // Without a tab widget the page counts as inactive, so no folder is opened on its behalf.
    return abas != nullptr && abas->currentWidget() == m_contexto.Pagina(PaginaTestes::Arquivos);
}

// ---------------------------------------------------------------- local folder

std::optional<TConfiguracaoVTR1> TSecaoArquivos::entradaDoEquipamento() const
{
    // Gives back a copy, so a caller may change it freely and must save it for the change to last.
    // The result is empty when no device is selected.
    const TConfiguracaoVTR1* selecionado = m_contexto.DispositivoSelecionado();
    if (selecionado == nullptr) return std::nullopt;
    // The settings hold the folder last chosen, also in this window.
    for (const TConfiguracaoVTR1& e : CarregarConfigsVTR1(m_contexto.ArquivoConfig())) {
        // The serial number is the key. A device with no saved entry yet falls through to the
        // selected configuration below.
        if (e.NumSerie == selecionado->NumSerie) return e;
    }
    return *selecionado;
}

void TSecaoArquivos::mostrarPastaDoEquipamento()
{
    const std::optional<TConfiguracaoVTR1> entrada = entradaDoEquipamento();
    // With no device or no saved folder, the edit and the view keep what they show.
    if (!entrada || entrada->PastaLocal.empty()) return;
    m_edtPastaLocal->setText(QString::fromStdString(entrada->PastaLocal));
    if (paginaAtiva()) abrirPasta(QString::fromStdString(entrada->PastaLocal));
}

void TSecaoArquivos::abrirPasta(const QString& pasta)
{
    // The view lists a folder at once, so every opening is one report.
    m_pastaInformada = false;
    // Absolute and cleaned, so "/dados/a/../b" is stored as "/dados/b" and later text comparisons
    // work. It must be set before the two calls below, since both read it.
    m_pastaVista = QDir::cleanPath(QDir(pasta).absolutePath());
    listarPastaLocal();
    pastaInformada();
}

void TSecaoArquivos::listarPastaLocal()
{
    // Clearing and filling would emit selection signals midway. They stay blocked to the end of
    // the method, and the upload button is recomputed once from the finished list.
    const QSignalBlocker bloqueio(m_shvLocal);
    m_shvLocal->clear();
    const QDir pasta(m_pastaVista);
    QFileIconProvider icones;
    const QFileInfoList itens =
        pasta.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : itens) {
        auto* item = new QListWidgetItem(icones.icon(info), info.fileName(), m_shvLocal);
        // The other methods take the name from this role and not from the caption, and PAPEL_PASTA
        // lets them tell folders apart without asking the disk again.
        item->setData(Qt::UserRole, info.fileName());
        item->setData(PAPEL_PASTA, info.isDir());
    }
    atualizarBotaoUpload();
}

void TSecaoArquivos::pastaInformada()
{
    // Only the first report of a newly opened folder counts.
    if (m_pastaInformada) return;
    m_pastaInformada = true;
    // cleanPath turns separators into "/" before comparing, so text that already names this folder
    // keeps the user's spelling, while a relative path is replaced by the absolute one.
    if (QDir::cleanPath(m_edtPastaLocal->text()) != m_pastaVista) {
        m_edtPastaLocal->setText(QDir::toNativeSeparators(m_pastaVista));
    }
    m_btnUploadLista->setEnabled(false);
    std::optional<TConfiguracaoVTR1> entrada = entradaDoEquipamento();
    // With no device selected the folder is still shown, but there is no entry to remember it in.
    if (!entrada) return;
    entrada->PastaLocal = m_pastaVista.toStdString();
    // Remembering the folder is secondary: a failed save is reported, and the folder stays open
    // and usable.
    try {
        SalvarConfigVTR1(*entrada, m_contexto.ArquivoConfig());
    } catch (const std::exception& e) {
        showMessage(window(), QString::fromUtf8(e.what()));
    }
}

void TSecaoArquivos::atualizarBotaoUpload()
{
    m_btnUploadLista->setEnabled(m_contexto.Estado().ativo && !m_shvLocal->selectedItems().isEmpty());
}

void TSecaoArquivos::atualizarBotaoDownload()
{
    m_btnDownloadLista->setEnabled(m_contexto.Estado().ativo && !m_lvwRemoto->selectedItems().isEmpty());
}

void TSecaoArquivos::irAcima()
{
    // m_pastaVista is empty until the first abrirPasta; until then the text of the edit is the
    // starting point.
    QDir pasta(m_pastaVista.isEmpty() ? semSeparadorFinal(m_edtPastaLocal->text()) : m_pastaVista);
    // cdUp fails at the root, and the view then stays where it is.
    if (!pasta.cdUp()) return;
    m_pastaInformada = false;
    abrirPasta(pasta.absolutePath());
}

void TSecaoArquivos::escolherPasta()
{
    const QString pasta = QFileDialog::getExistingDirectory(window(), tr("Pasta Local"), m_edtPastaLocal->text());
    // An empty result means the dialog was cancelled.
    if (pasta.isEmpty()) return;
    m_edtPastaLocal->setText(QDir::toNativeSeparators(pasta));
    m_pastaInformada = false;
    abrirPasta(pasta);
}

QString TSecaoArquivos::caminhoLocal(const QString& nome) const
{
    // The base is the folder on display, not the edit, so text typed there but not yet opened does
    // not redirect a file operation.
    return QDir(m_pastaVista).filePath(nome);
}

void TSecaoArquivos::selecionarLocal(const QString& nome)
{
    for (int i = 0; i < m_shvLocal->count(); ++i) {
        QListWidgetItem* item = m_shvLocal->item(i);
        if (item->data(Qt::UserRole).toString() != nome) continue;
        // The view allows several selected items, so the old ones are cleared first. This happens
        // only after a match: an unknown name leaves the selection untouched.
        m_shvLocal->clearSelection();
        m_shvLocal->setCurrentItem(item);
        item->setSelected(true);
        m_shvLocal->scrollToItem(item);
        return;
    }
}

QStringList TSecaoArquivos::nomesLocaisSelecionados() const
{
    QStringList nomes;
    for (int i = 0; i < m_shvLocal->count(); ++i) {
        QListWidgetItem* item = m_shvLocal->item(i);
        // Selected folders are skipped, so the result can be empty although something is selected.
        // The names come in view order.
        if (item->isSelected() && !item->data(PAPEL_PASTA).toBool()) nomes << item->data(Qt::UserRole).toString();
    }
    return nomes;
}

// ---------------------------------------------------------------- remote list

void TSecaoArquivos::listarRemotos(bool abrirSessao, const std::optional<QString>& selecionar)
{
    TConectorVTR1& c = m_contexto.Conector();
    // With abrirSessao this method opens and closes the session itself; without it the caller must
    // have one open and close it. The call stands outside the try, so a failed IniTrans is not
    // followed by FimTransf.
    if (abrirSessao) c.IniTrans();
    try {
        std::optional<QString> alvo = selecionar;
        // With no name requested, the current selection is carried over by name. It has to be read
        // now, because clear() below destroys the items.
        if (!alvo && !nomeRemotoSelecionado().isEmpty()) alvo = nomeRemotoSelecionado();
        std::ostringstream bruto;
        // The whole listing is received and parsed before the tree is touched, so a failure in
        // either step leaves the old list on screen.
        c.ListarDir(bruto);
        // The span below points into this string, so it needs a name that outlives the parsing; a
        // temporary from str() would be gone too early.
        const std::string bytes = bruto.str();
        const DirectoryListing listagem =
            ParseDirectoryListing(ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        {
            // Without the block, the first setText on a new item would reach itemRemotoEditado
            // with an empty PAPEL_NOME, differ from it, and ask the user to confirm a rename.
            const QSignalBlocker bloqueio(m_lvwRemoto);
            m_lvwRemoto->setUpdatesEnabled(false);
            m_lvwRemoto->clear();
            QTreeWidgetItem* escolhido = nullptr;
            for (const DirectoryEntry& e : listagem.entries) {
                auto* item = new QTreeWidgetItem(m_lvwRemoto);
                // Latin-1 maps each byte to one character, so no byte of a name is rejected or
                // merged with its neighbour.
                const QString nome = QString::fromLatin1(e.name);
                item->setText(0, nome);
                item->setData(0, PAPEL_NOME, nome);
                item->setText(1, QString::number(e.size));
                item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
                if (e.modified) item->setText(2, QString::fromStdString(ModifiedText(*e.modified)));
                item->setFlags(item->flags() | Qt::ItemIsEditable);
                if (alvo && nome == *alvo) escolhido = item;
            }
            // Only format 1 shows the date column; for other formats it is hidden rather than left
            // blank.
            if (listagem.format == 1) {
                m_lvwRemoto->setColumnHidden(2, false);
                m_lvwRemoto->resizeColumnToContents(2);
            } else {
                m_lvwRemoto->setColumnHidden(2, true);
            }
            m_lvwRemoto->resizeColumnToContents(0);
            // If the wanted name is no longer listed, nothing is selected.
            if (escolhido != nullptr) {
                m_lvwRemoto->setCurrentItem(escolhido);
                escolhido->setSelected(true);
            }
            m_lvwRemoto->setUpdatesEnabled(true);
        }
        if (QTreeWidgetItem* item = m_lvwRemoto->currentItem(); item != nullptr && item->isSelected()) {
            m_lvwRemoto->scrollToItem(item);
        }
        // The selection changed while signals were blocked, so the button has not heard of it.
        atualizarBotaoDownload();
    } catch (...) {
        if (abrirSessao) {
            esconderPainel();
            // The session is closed even after a failure, but a communication error raised while
            // closing is dropped so that the rethrow below reports the original cause.
            try {
                c.FimTransf();
            } catch (const EComunicadorVTR1&) {
            }
        }
        throw;
    }
    // Kept outside the try: an error from this FimTransf reaches the caller and does not lead to a
    // second attempt to close.
    if (abrirSessao) {
        esconderPainel();
        c.FimTransf();
    }
}

QString TSecaoArquivos::nomeRemotoSelecionado() const
{
    const QList<QTreeWidgetItem*> itens = m_lvwRemoto->selectedItems();
    if (itens.isEmpty()) return {};
    QTreeWidgetItem* atual = m_lvwRemoto->currentItem();
    // The current item wins if it is selected; otherwise the first selected one is used. The name
    // comes from PAPEL_NOME, so a caption changed but not yet confirmed does not alter it.
    return (atual != nullptr && atual->isSelected() ? atual : itens.first())->data(0, PAPEL_NOME).toString();
}

void TSecaoArquivos::menuRemoto(const QPoint& ponto)
{
    // A right click selects the item under the pointer only when nothing is selected yet; an
    // existing selection is kept wherever the click lands.
    if (m_lvwRemoto->selectedItems().isEmpty()) {
        if (QTreeWidgetItem* item = m_lvwRemoto->itemAt(ponto)) {
            m_lvwRemoto->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    const bool selecionado = !m_lvwRemoto->selectedItems().isEmpty();
    // The dots announce that a name will be asked for, which happens when no item is selected.
    m_acBaixar->setText(selecionado ? tr("Baixar") : tr("Baixar..."));
    m_acExcluir->setText(selecionado ? tr("Excluir") : tr("Excluir..."));
    m_acRenomear->setVisible(selecionado);
    m_mnuRemoto->popup(m_lvwRemoto->viewport()->mapToGlobal(ponto));
}

void TSecaoArquivos::itemRemotoEditado(QTreeWidgetItem* item, int coluna)
{
    if (coluna != 0) return;
    const QString antigo = item->data(0, PAPEL_NOME).toString();
    const QString novo = item->text(0);
    // Also ends notifications that did not alter the caption, such as an editor closed with the
    // same text.
    if (novo == antigo) return;
    // Held until the method returns, so neither the restored caption, the new PAPEL_NOME nor
    // changes to the tree during renomearArquivo re-enter this handler.
    const QSignalBlocker bloqueio(m_lvwRemoto);
    if (!ConfirmarTestes(formatMessage(tr("Tem certeza que quer renomear o arquivo '%s' para '%s'?"),
                                       {antigo.toStdString(), novo.toStdString()}))) {
        item->setText(0, antigo);
        return;
    }
    // Updated before renomearArquivo: after "A.TXT" becomes "B.TXT", nomeRemotoSelecionado already
    // answers "B.TXT", and a new listing can find the file again.
    item->setData(0, PAPEL_NOME, novo);
    renomearArquivo(antigo, novo);
}

void TSecaoArquivos::excluirComConfirmacao()
{
    const QString nome = nomeRemotoSelecionado();
    if (nome.isEmpty()) return;
    QString citado = nome;
    // Quotes are doubled for the question only: O'X is shown as 'O''X', while excluirArquivo
    // receives the name unchanged.
    citado.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (!ConfirmarTestes(tr("Excluir o arquivo ") + QLatin1Char('\'') + citado + QStringLiteral("'?"))) return;
    excluirArquivo(nome);
}

void TSecaoArquivos::excluirPerguntandoNome()
{
    // Checked before the dialog, so the user does not type a name that could not be used.
    if (!m_contexto.VerificarComunicacao()) return;
    bool ok = false;
    const QString nome =
        QInputDialog::getText(window(), tr("Excluir arquivo"), tr("Nome do arquivo remoto:"), QLineEdit::Normal, {}, &ok);
    if (!ok || nome.isEmpty()) return;
    excluirArquivo(nome);
}

void TSecaoArquivos::baixarPeloMenu()
{
    if (!m_contexto.VerificarComunicacao()) return;
    QString nome = nomeRemotoSelecionado();
    // A selected file is downloaded without asking; the dialog appears only when there is no
    // selection.
    if (nome.isEmpty()) {
        bool ok = false;
        nome = QInputDialog::getText(window(), tr("Baixar arquivo"), tr("Nome do arquivo remoto:"), QLineEdit::Normal,
                                     {}, &ok);
        if (!ok || nome.isEmpty()) return;
    }
    baixarArquivo(nome);
}

void TSecaoArquivos::subirComoPerguntando()
{
    bool ok = false;
    const QString destino = QInputDialog::getText(window(), tr("Nome do arquivo destino"), tr("Entre o nome do arquivo:"),
                                                  QLineEdit::Normal, m_nomeUnico, &ok);
    // Only Cancel stops here; a text accepted while empty is passed on to subirUnico.
    if (!ok) return;
    subirUnico(destino);
}

bool TSecaoArquivos::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_edtPastaLocal && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            // click() does nothing on a disabled button, so Enter obeys the same enabled state as
            // the mouse and runs the same handler.
            m_btnIr->click();
            return true;
        }
        // While a caption is edited the keys go to the editor, not to the list.
        if (watched == m_lvwRemoto) {
            if (tecla == Qt::Key_Delete) {
                // guarded returns a callable, which is invoked on the spot, so the Delete key
                // takes the same wrapped route as the button slots.
                guarded([this] { excluirComConfirmacao(); })();
                return true;
            }
        }
    }
    return TSecaoTestes::eventFilter(watched, event);
}

}  // namespace zeda
