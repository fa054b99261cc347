// The device operations of the file page and its transfer panel (see
// TSecaoArquivos.h).

#include "ui/tests/TSecaoArquivos.h"

#include "app/PaginaArquivos.h"
#include "app/SessaoTransferencia.h"
#include "protocol/TConectorVTR1.h"
#include "ui/common/Mensagens.h"
#include "ui/tests/RotinasTestes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace zeda {

namespace {

// Runs its function when the scope ends, however it ends.
template <class F> class AoSair {
public:
    explicit AoSair(F f) : m_f(std::move(f)) {}
    // Also runs while an exception unwinds the scope. The function must not throw: a destructor is
    // noexcept by default, so the program would terminate.
    ~AoSair() { m_f(); }
    AoSair(const AoSair&) = delete;
    AoSair& operator=(const AoSair&) = delete;

private:
    F m_f;
};

// The device name is the UTF-8 form of the Qt string.
std::string nomeNoEquipamento(const QString& nome)
{
    return nome.toStdString();
}

}  // namespace

// Ties the connector's progress reports to the section for the length of one scope. The
// constructor does not show the panel; the first report does that through progresso. The
// destructor undoes both, also after an exception. Only one may be alive at a time, because the
// connector is given a single callback here and the inner object's end would clear the outer
// one's. Copying is barred because the callback holds this.
class TSecaoArquivos::Operacao {
public:
    explicit Operacao(TSecaoArquivos& secao) : m_secao(secao)
    {
        m_secao.m_contexto.Conector().DefinirOnProgresso(
            [this](TConectorVTR1& c, std::uint32_t feitos, std::uint32_t total) {
                m_secao.progresso(c, feitos, total);
            });
    }
    ~Operacao()
    {
        // Unhooked before the panel is hidden, so that no later report can reach the dead object
        // or bring the panel back.
        m_secao.m_contexto.Conector().DefinirOnProgresso({});
        m_secao.esconderPainel();
    }
    Operacao(const Operacao&) = delete;
    Operacao& operator=(const Operacao&) = delete;

private:
    TSecaoArquivos& m_secao;
};

// ---------------------------------------------------------------- transfer panel

void TSecaoArquivos::iniciarOperacao()
{
    // The start of the whole operation, read by esconderPainel for the total time.
    // m_inicioProgresso is separate and restarts with each report of zero bytes.
    m_inicioOperacao = QDateTime::currentDateTime();
    m_temInicioOperacao = true;
}

// Called by the connector during a transfer and by hand from gerarLC. It updates the labels and
// the bar, lets the event loop run once so that a press on cancel can arrive, and passes the
// cancel request on to the connector.
void TSecaoArquivos::progresso(TConectorVTR1& conector, std::uint32_t feitos, std::uint32_t total)
{
    if (m_pnlTransferencia->isHidden()) {
        // With another page in front the panel stays hidden and the report is dropped; neither
        // events nor a cancel request are handled for it.
        if (!paginaAtiva()) return;
        mostrarPainel();
    }
    double kbps = 0.0;
    // A report of zero bytes marks the start of a file. Speed and elapsed time therefore count per
    // file, not over a whole selection. The speed stays 0 here, which avoids a division by an
    // empty interval.
    if (feitos == 0) {
        m_inicioProgresso = QDateTime::currentDateTime();
        m_lblTempoDecorrido->hide();
    } else {
        const double segundos = static_cast<double>(m_inicioProgresso.msecsTo(QDateTime::currentDateTime())) / 1000.0;
        kbps = VelocidadeTransferencia(feitos, segundos);
    }
    m_lblTamArquivo->setText(QString::fromStdString(TextoTamanhoTransferencia(feitos, total, kbps)));

    const std::time_t inicio = m_inicioProgresso.toSecsSinceEpoch();
    const QString textoInicio = QString::fromStdString(
        TextoInicioTransferencia(inicio, std::time(nullptr), tr("ontem ").toStdString()));
    // Rounded to whole seconds: 2.4 s gives 2 and keeps the label hidden, 2.5 s gives 3 and shows
    // it. Short transfers thus never flash an elapsed time.
    const std::int64_t s = std::llround(static_cast<double>(m_inicioProgresso.msecsTo(QDateTime::currentDateTime())) / 1000.0);
    m_lblTempoDecorrido->setText(tr("Tempo decorrido: ") + QString::fromStdString(TextoDuracao(s)) + QLatin1Char(' ') +
                                 formatMessage(tr("(desde %s)"), {textoInicio.toStdString()}));
    m_lblTempoDecorrido->setVisible(s > 2);

    // The bar counts in ints: large files are counted in larger units.
    m_escalaProgresso = 1;
    // A total of 3,000,000,000 exceeds the int maximum of 2,147,483,647, so the scale becomes 2
    // and the bar runs to 1,500,000,000. One doubling is enough for the largest 32-bit total,
    // 4,294,967,295, which halves to exactly the int maximum.
    while (total / static_cast<std::uint32_t>(m_escalaProgresso) > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        m_escalaProgresso *= 2;
    }
    m_prbTransferencia->setMaximum(static_cast<int>(total / static_cast<std::uint32_t>(m_escalaProgresso)));
    // Divided by the same scale as the maximum, or the bar would show a wrong fraction.
    m_prbTransferencia->setValue(static_cast<int>(feitos / static_cast<std::uint32_t>(m_escalaProgresso)));

    // The user may press "Cancelar" meanwhile; the page's controls are
    // disabled and the tabs locked, so nothing else of the page runs.
    QCoreApplication::processEvents();
    // The flag stays set after this, so each further report repeats the request until
    // mostrarPainel clears it for the next operation.
    if (m_cancelar) conector.CancelarTransferencia();
}

// Locks the page and shows the panel. It must run only while the panel is hidden, as progresso
// ensures: a second run would record the controls as disabled, and esconderPainel would then leave
// them so.
void TSecaoArquivos::mostrarPainel()
{
    m_cancelar = false;
    for (QWidget* w : m_controlesPagina) {
        // The earlier state is kept on the widget itself, so a control that was already disabled
        // is not enabled at the end.
        w->setProperty("habilitadoAntes", w->isEnabled());
        w->setEnabled(false);
    }
    m_contexto.BloquearTrocaPagina(true);
    centralizarPainel();
    m_pnlTransferencia->show();
    m_pnlTransferencia->raise();
    // Painted at once, because the transfer holds this thread and a normal update would wait for
    // the event loop.
    m_pnlTransferencia->repaint();
}

// May be called twice for one operation: atualizarBase calls it early and the end of Operacao
// calls it again. The second call finds the panel hidden and leaves controls and tabs alone.
void TSecaoArquivos::esconderPainel()
{
    // isHidden asks about the panel's own state. isVisible would also be false when only a parent
    // is hidden, and the page would then stay locked.
    if (!m_pnlTransferencia->isHidden()) {
        m_pnlTransferencia->hide();
        for (QWidget* w : m_controlesPagina) {
            if (w->property("habilitadoAntes").toBool()) w->setEnabled(true);
            w->setProperty("habilitadoAntes", false);
        }
        m_contexto.BloquearTrocaPagina(false);
    }
    if (m_temInicioOperacao) {
        const double s = static_cast<double>(m_inicioOperacao.msecsTo(QDateTime::currentDateTime())) / 1000.0;
        m_lblTempoTransferencia->setText(QString::fromStdString(TextoDuracaoOperacao(s)));
    }
}

void TSecaoArquivos::centralizarPainel()
{
    m_pnlTransferencia->adjustSize();
    const QSize t = m_pnlTransferencia->size();
    // A panel larger than the section would get a negative offset: 500 wide in 400 gives -50,
    // which is raised to 0 so that its top left corner stays in view.
    m_pnlTransferencia->move(std::max(0, (width() - t.width()) / 2), std::max(0, (height() - t.height()) / 2));
}

void TSecaoArquivos::resizeEvent(QResizeEvent* event)
{
    TSecaoTestes::resizeEvent(event);
    centralizarPainel();
}

// ---------------------------------------------------------------- operations

void TSecaoArquivos::atualizar()
{
    if (!m_contexto.VerificarComunicacao()) return;
    if (!conjuntoA()) return;
    m_btnListarArquivosVTR3->setText(tr("Atualizando..."));
    m_btnListarArquivosVTR3->setEnabled(false);
    const CursorOcupado cursor;
    m_btnListarArquivosVTR3->repaint();
    // Locals end in reverse order: Operacao first hides the panel, then this restores the button,
    // then the cursor returns. If the button is among the page's controls, the panel recorded it
    // as disabled and leaves it so; this step enables it.
    const AoSair fim([this] {
        m_btnListarArquivosVTR3->setText(tr("Atualizar"));
        m_btnListarArquivosVTR3->setEnabled(true);
    });
    iniciarOperacao();
    m_lblTransferencia->setText(tr("Listando diretório"));
    const Operacao operacao(*this);
    listarRemotos(true, std::nullopt);
}

void TSecaoArquivos::baixarUm(const QString& nome, const QString& pasta)
{
    // The name becomes part of a local path, so it is checked before the path is built and before
    // anything is asked of the device.
    if (!NomeLocalSeguro(nome.toStdString())) {
        throw std::runtime_error(formatMessage(tr("Nome de arquivo recusado: \"%s\""), {nome.toStdString()}).toStdString());
    }
    m_lblTransferencia->setText(tr("=> arquivo ") + QLatin1Char('"') + nome + QLatin1Char('"'));
    std::uint32_t bytes = 0;
    const auto destino = std::filesystem::path(QDir(pasta).filePath(nome).toStdString());
    const ResultadoDownload r = BaixarParaArquivo(m_contexto.Conector(), nomeNoEquipamento(nome), destino, bytes);
    // Raised as an error, which also ends the loop of baixarSelecionados: the names after this one
    // are not fetched.
    if (r == ResultadoDownload::Ausente) {
        throw std::runtime_error(
            formatMessage(tr("O equipamento não tem o arquivo \"%s\"."), {nome.toStdString()}).toStdString());
    }
}

void TSecaoArquivos::baixarSelecionados()
{
    if (!m_contexto.VerificarComunicacao()) return;
    QStringList nomes;
    for (int i = 0; i < m_lvwRemoto->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_lvwRemoto->topLevelItem(i);
        // The name comes from the item's data, not from the text on display.
        if (item->isSelected()) nomes << item->data(0, Qt::UserRole + 2).toString();
    }
    if (nomes.isEmpty()) return;
    // Names and folder are copied before the transfer, because progress reports let events run and
    // the whole selection must land in one folder.
    const QString pasta = m_pastaVista;
    {
        // The inner scope ends the operation before the local list is read again, so the page's
        // controls are usable when the new file is selected.
        const Operacao operacao(*this);
        EmSessaoTransferencia(m_contexto.Conector(), [&] {
            iniciarOperacao();
            for (const QString& nome : nomes) baixarUm(nome, pasta);
        });
    }
    listarPastaLocal();
    // last() needs a non-empty list, which the early return above ensures.
    selecionarLocal(nomes.last());
}

void TSecaoArquivos::baixarArquivo(const QString& nome)
{
    const QString pasta = m_pastaVista;
    {
        iniciarOperacao();
        const Operacao operacao(*this);
        EmSessaoTransferencia(m_contexto.Conector(), [&] { baixarUm(nome, pasta); });
    }
    listarPastaLocal();
    selecionarLocal(nome);
}

void TSecaoArquivos::enviarArquivoLocal(const QString& local, const QString& destino)
{
    std::ifstream entrada(std::filesystem::path(local.toStdString()), std::ios::binary);
    std::error_code ec;
    const auto tamanho = std::filesystem::file_size(std::filesystem::path(local.toStdString()), ec);
    // The stream and the size are checked apart: a failed size gives the system's message, and a
    // file that has a size but cannot be opened gives "?".
    if (!entrada || ec) throw std::runtime_error(local.toStdString() + ": " + (ec ? ec.message() : std::string("?")));
    // The size is sent as 32 bits. Without this test a file of 4,294,967,296 bytes would be
    // announced as 0.
    if (tamanho > std::numeric_limits<std::uint32_t>::max()) {
        throw std::runtime_error(formatMessage(tr("Arquivo grande demais: %s"), {local.toStdString()}).toStdString());
    }
    m_lblTransferencia->setText(tr("<= arquivo ") + QLatin1Char('"') + destino + QLatin1Char('"'));
    m_contexto.Conector().EnviarArquivo(entrada, nomeNoEquipamento(destino), static_cast<std::uint32_t>(tamanho));
}

void TSecaoArquivos::subirSelecionados()
{
    if (!m_contexto.VerificarComunicacao()) return;
    const QStringList nomes = nomesLocaisSelecionados();
    if (nomes.isEmpty()) return;
    // A single file is not sent from here: the menu offers the name to use and subirUnico does the
    // sending. popup returns at once, so the local name has to be kept in m_nomeUnico.
    if (nomes.size() == 1) {
        m_nomeUnico = nomes.first();
        m_acSubirComo->setText(formatMessage(tr("Subir como '%s'"), {m_nomeUnico.toStdString()}));
        m_mnuUpload->popup(m_btnUploadLista->mapToGlobal(QPoint(0, m_btnUploadLista->height())));
        return;
    }
    const Operacao operacao(*this);
    EmSessaoTransferencia(m_contexto.Conector(), [&] {
        iniciarOperacao();
        for (const QString& nome : nomes) enviarArquivoLocal(caminhoLocal(nome), nome);
        m_lblTransferencia->setText(tr("Listando diretório"));
        // The remote list is read in the same session, after the last file, with that file's name
        // handed to the listing.
        listarRemotos(false, nomes.last());
    });
}

// Sends the file remembered by subirSelecionados. An empty destino keeps its own name; with
// m_nomeUnico "a.txt" and destino "b.txt", the local a.txt is stored as b.txt.
void TSecaoArquivos::subirUnico(const QString& destino)
{
    const QString nome = destino.isEmpty() ? m_nomeUnico : destino;
    const Operacao operacao(*this);
    EmSessaoTransferencia(m_contexto.Conector(), [&] {
        iniciarOperacao();
        enviarArquivoLocal(caminhoLocal(m_nomeUnico), nome);
        m_lblTransferencia->setText(tr("Listando diretório"));
        listarRemotos(false, nome);
    });
}

void TSecaoArquivos::excluirArquivo(const QString& nome)
{
    {
        const Operacao operacao(*this);
        EmSessaoTransferencia(m_contexto.Conector(), [&] {
            m_contexto.Conector().ApagArq(nomeNoEquipamento(nome));
            listarRemotos(false, std::nullopt);
        });
    }
    // Shown after the scope has ended, so the message does not appear over a locked page.
    showMessage(window(), tr("Arquivo ") + QLatin1Char('"') + nome + QLatin1Char('"') + tr(" excluído."));
}

void TSecaoArquivos::renomearArquivo(const QString& antigo, const QString& novo)
{
    {
        const Operacao operacao(*this);
        EmSessaoTransferencia(m_contexto.Conector(), [&] {
            m_contexto.Conector().RenArq(nomeNoEquipamento(antigo), nomeNoEquipamento(novo));
        });
    }
    // The list is not read within the session here; the timer is started once the operation is
    // over.
    m_tmrListarArquivosVTR3->start();
}

// Starts the generation on the device, then polls until it reports the end or the user cancels,
// and finally refreshes the list.
void TSecaoArquivos::gerarLC(int formato)
{
    TConectorVTR1& c = m_contexto.Conector();
    {
        const Operacao operacao(*this);
        EmSessaoTransferencia(c, [&] {
            c.GerarLC(static_cast<std::uint16_t>(formato));
            // mostrarPainel clears the flag only when it shows the panel, and progresso returns
            // early on an inactive page. A cancel left from an earlier operation would otherwise
            // end the wait at once.
            m_cancelar = false;
            // No bytes are being moved yet, so this report is made by hand to bring up the panel
            // and restart its clock. The texts it writes are replaced just below.
            progresso(c, 0, 100);
            m_lblTransferencia->setText(tr("Gerando arquivo..."));
            m_lblTamArquivo->setText(QStringLiteral("..."));
            m_pnlTransferencia->repaint();
            while (!m_cancelar && !c.FimGerarLC(1000)) {
                // Lets a press on cancel set m_cancelar, which the loop tests before it polls
                // again.
                QCoreApplication::processEvents();
                m_lblTamArquivo->setText(
                    formatMessage(tr("%d templates, %d erros"), {c.TemplatesAceitos(), c.TemplatesRecusados()}));
                // Set on each round so the bar stays in percent even if a progress report has
                // given it a byte count as maximum.
                m_prbTransferencia->setMaximum(100);
                m_prbTransferencia->setValue(c.PercentualLC());
                m_pnlTransferencia->repaint();
            }
        });
    }
    // Called after the scope, because atualizar creates an Operacao of its own.
    atualizar();
}

// Plans the update from the files present in the local folder, asks for consent where the plan
// wants it, sends the files and then starts the base update. With no usable plan it lists the
// missing files and touches nothing.
void TSecaoArquivos::atualizarBase()
{
    if (!m_contexto.VerificarComunicacao()) return;
    const QString pasta = m_pastaVista;
    const PlanoAtualizacaoBase plano = PlanejarAtualizacaoBase(
        [&](const std::string& nome) { return QFileInfo::exists(QDir(pasta).filePath(QString::fromStdString(nome))); });
    using Pergunta = PlanoAtualizacaoBase::Pergunta;
    if (plano.tipo == PlanoAtualizacaoBase::Tipo::Nenhuma) {
        QString texto = tr("Para atualizar a base, faltam os seguintes arquivos:\r\n");
        for (const std::string& nome : plano.faltando) texto += QString::fromStdString(nome) + QStringLiteral("\r\n");
        showMessage(window(), texto);
        return;
    }
    QString pergunta;
    if (plano.pergunta == Pergunta::Incremental) {
        pergunta = tr("Alguns templates serão incluídos e outros excluídos - ok?");
    } else if (plano.pergunta == Pergunta::SubstituirTudo) {
        pergunta = tr("A atualização da base substituirá toda a base pelos novos arquivos, inclusive o cadastro de "
                      "impressões digitais. Tem certeza que quer atualizar?");
    } else if (plano.pergunta == Pergunta::SemBiometria) {
        pergunta = tr("O arquivo de templates (NT) está faltando. ") + tr("Deseja tentar atualizar a base sem biometria?");
    }
    // An empty text means that the plan asks nothing, and the update goes ahead without a
    // confirmation.
    if (!pergunta.isEmpty() && !ConfirmarTestes(pergunta)) return;

    TConectorVTR1& c = m_contexto.Conector();
    const Operacao operacao(*this);
    // The base update command ends the session itself. A failed or cancelled
    // upload does not rebuild the base from an incomplete set of files: the
    // session is closed instead, and the device keeps its base.
    bool completo = false;
    EmSessaoTransferencia(c, [&] {
        for (const std::string& nome : plano.enviar) {
            enviarArquivoLocal(QDir(pasta).filePath(QString::fromStdString(nome)),
                               QString::fromStdString(NomeBaseNoEquipamento(nome)));
            // Leaves only the inner function. completo is still false, so the condition given as
            // last argument asks for the session to be closed.
            if (m_cancelar) return;
        }
        // Set before the command is sent: from here on the command ends the session, also if the
        // call below throws.
        completo = true;
        esconderPainel();
        if (plano.tipo == PlanoAtualizacaoBase::Tipo::Incremental) {
            c.AtuBaseInc();
        } else {
            c.AtuBase();
        }
    }, [&] { return !completo; });
}

}  // namespace zeda
