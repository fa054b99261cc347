// The file page against a simulated ORIM40: an upload and a download byte for
// byte, and a cancelled download that leaves nothing half-written.

#include "BancadaSecoes.h"

#include "support/Format.h"
#include "ui/tests/TSecaoArquivos.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <random>

namespace zeda::gui {
namespace {

// The same seed gives the same bytes on every run, so a failure can be repeated. All values from 0
// to 255 can occur, including zero bytes and line breaks, which a transfer treating the file as
// text would damage.
std::string bytesAleatorios(std::size_t n, unsigned semente)
{
    std::mt19937 gerador(semente);
    std::string saida(n, '\0');
    for (char& c : saida) c = static_cast<char>(gerador() & 0xFF);
    return saida;
}

class PaginaArquivos : public BancadaSecoes {
protected:
    // The section is hosted and shown before the connector starts, and it hears of the activation
    // only after the context's state is filled. The local folder is opened last, on an active
    // page.
    void abrir(const std::string& campos = {})
    {
        iniciar("ORIM40", campos);
        m_secao = new TSecaoArquivos(*m_contexto);
        m_contexto->Hospedar(PaginaTestes::Arquivos, m_secao);
        m_contexto->Paginas()->setCurrentWidget(m_contexto->Pagina(PaginaTestes::Arquivos));
        m_contexto->Paginas()->show();
        m_contexto->ativar();
        m_secao->AoAtivar();
        m_secao->abrirPasta(m_pasta.path());
    }
    template <class T> T* c(const char* nome) { return control<T>(*m_secao, nome); }
    QTreeWidgetItem* remoto(const QString& nome)
    {
        const auto itens = c<QTreeWidget>("lvwRemoto")->findItems(nome, Qt::MatchExactly, 0);
        return itens.isEmpty() ? nullptr : itens.first();
    }
    void selecionarLocal(const QString& nome)
    {
        // Exactly one entry must bear the name. Clearing the selection first leaves it as the only
        // one selected, whatever was chosen before.
        auto* lista = c<QListWidget>("shvLocal");
        const auto itens = lista->findItems(nome, Qt::MatchExactly);
        ASSERT_EQ(itens.size(), 1) << nome.toStdString();
        lista->clearSelection();
        itens.first()->setSelected(true);
    }
    std::string sessao() { return controle(Format("show %s:%d files", {IP_EQUIPAMENTO, PORTA_EQUIPAMENTO})); }

    TSecaoArquivos* m_secao = nullptr;
};

TEST_F(PaginaArquivos, UploadThenDownloadAreByteExact)
{
    // The file has 20 * 1024 + 77 = 20557 bytes, which is 40 times 512 and 77 more, so its length
    // is not a multiple of the "piece" value.
    abrir("piece=512");
    const std::string dados = bytesAleatorios(20 * 1024 + 77, 3);
    gravar(caminho("dados.bin"), dados);
    // The folder was listed by abrir() before the file existed; opening it again brings the file
    // into the list.
    m_secao->abrirPasta(m_pasta.path());

    // One local file: the upload button offers the menu, whose first item
    // uploads under the same name.
    selecionarLocal(QStringLiteral("dados.bin"));
    auto* subir = c<QPushButton>("btnUploadLista");
    ASSERT_TRUE(subir->isEnabled());
    subir->click();
    auto* menu = c<QMenu>("mnuUpload");
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(c<QAction>("mniSubirComo")->text(), QStringLiteral("Subir como 'dados.bin'"));
    // The menu does not block the click that opens it, so it can be examined, closed and its
    // action triggered directly.
    menu->close();
    c<QAction>("mniSubirComo")->trigger();
    // The transfer is over when trigger() returns, which is why the results are checked without
    // waiting.
    ASSERT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();

    // Compared inside EXPECT_TRUE so that a mismatch does not print 20 KB of binary data.
    EXPECT_TRUE(lerDoEquipamento("dados.bin") == dados);
    QTreeWidgetItem* item = remoto(QStringLiteral("dados.bin"));
    ASSERT_NE(item, nullptr);
    // The download below depends on this selection: nothing else in the test selects a file on the
    // device.
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->text(1), QString::number(dados.size()));
    EXPECT_FALSE(item->text(2).isEmpty());  // format 1 carries the date
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d s$"))
                    .match(c<QLabel>("lblTempoTransferencia")->text())
                    .hasMatch())
        << c<QLabel>("lblTempoTransferencia")->text().toStdString();

    // Back again into an empty folder of the computer.
    std::filesystem::remove(caminho("dados.bin"));
    // The local copy is gone by now, so the bytes compared further down can come only from the
    // download.
    m_secao->abrirPasta(m_pasta.path());
    auto* baixar = c<QPushButton>("btnDownloadLista");
    ASSERT_TRUE(baixar->isEnabled());
    baixar->click();
    ASSERT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    EXPECT_TRUE(conteudo(caminho("dados.bin")) == dados);
    EXPECT_FALSE(std::filesystem::exists(caminho("dados.bin.part")));
    EXPECT_NE(sessao().find("session=closed"), std::string::npos) << sessao();
    // The transfer panel locked the tabs and let them go again.
    ASSERT_FALSE(m_contexto->Bloqueios().empty());
    // Only the first and last calls are checked: a lock must open the sequence and an unlock must
    // end it, whatever lies between.
    EXPECT_TRUE(m_contexto->Bloqueios().front());
    EXPECT_FALSE(m_contexto->Bloqueios().back());
    EXPECT_TRUE(c<QWidget>("pnlTransferencia")->isHidden());
}

TEST_F(PaginaArquivos, CancelledDownloadLeavesNothingHalfWritten)
{
    abrir("piece=256");
    // 64 * 1024 bytes at a "piece" value of 256 make 256 pieces, which keeps the transfer going
    // long enough for the timer below to fire.
    colocarNoEquipamento("BIG", bytesAleatorios(64 * 1024, 5));
    // A file of the same name is already on the computer. A cancelled download must leave its
    // content as it was.
    gravar(caminho("BIG"), "what the computer had");
    m_secao->atualizar();
    QTreeWidgetItem* item = remoto(QStringLiteral("BIG"));
    ASSERT_NE(item, nullptr);
    item->setSelected(true);

    // Press "Cancelar" as soon as the panel shows, as a user would.
    bool bloqueadaAoCancelar = false;
    // The click that starts the download returns only when the transfer has ended, so the cancel
    // has to come from a timer served during it. This flag keeps later ticks from pressing the
    // button again.
    bool pressionado = false;
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* painel = c<QWidget>("pnlTransferencia");
        if (pressionado || painel->isHidden()) return;
        pressionado = true;
        // The lock has to be looked at here, during the transfer: once the click returns, the tabs
        // are free again.
        bloqueadaAoCancelar = !m_contexto->Paginas()->tabBar()->isEnabled();
        EXPECT_FALSE(c<QPushButton>("btnListarArquivosVTR3")->isEnabled());
        c<QPushButton>("btnCancelarTransferencia")->click();
    });
    vigia.start();
    c<QPushButton>("btnDownloadLista")->click();
    vigia.stop();

    // If the panel was never seen, nothing was cancelled and the checks below would prove nothing.
    ASSERT_TRUE(pressionado);
    EXPECT_TRUE(bloqueadaAoCancelar);
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    EXPECT_EQ(conteudo(caminho("BIG")), "what the computer had");
    EXPECT_FALSE(std::filesystem::exists(caminho("BIG.part")));
    EXPECT_NE(sessao().find("session=closed"), std::string::npos) << sessao();
    EXPECT_TRUE(c<QWidget>("pnlTransferencia")->isHidden());
    EXPECT_TRUE(c<QPushButton>("btnListarArquivosVTR3")->isEnabled());
    EXPECT_TRUE(m_contexto->Paginas()->tabBar()->isEnabled());

    // The next download of the same file is not cancelled.
    c<QPushButton>("btnDownloadLista")->click();
    // The size shows that the whole file replaced the 21 bytes kept so far, so the earlier cancel
    // did not carry over.
    EXPECT_EQ(conteudo(caminho("BIG")).size(), 64u * 1024u);
}

TEST_F(PaginaArquivos, TheLocalFolderIsRememberedForTheDevice)
{
    abrir();
    const QString sub = m_pasta.filePath(QStringLiteral("base"));
    ASSERT_TRUE(QDir().mkpath(sub));
    m_secao->abrirPasta(sub);
    const TListaConfigVTR1 salvas = CarregarConfigsVTR1(caminho("ZEDA.ini"));
    // Two folders have been opened by now, the one in abrir() and this one, yet there is a single
    // entry: the device's entry is updated, not added again.
    ASSERT_EQ(salvas.size(), 1u);
    EXPECT_EQ(salvas[0].NumSerie, SERIE_EQUIPAMENTO);
    EXPECT_EQ(QString::fromStdString(salvas[0].PastaLocal), QDir(sub).absolutePath());

    // Another device selected, then this one again: the folder comes back.
    m_secao->abrirPasta(m_pasta.path());
    c<QLineEdit>("edtPastaLocal")->clear();
    // Written straight to the settings file, behind the page's back. The page last opened another
    // folder, so only by reading the file in AoSelecionar() can it come to this one.
    SalvarConfigVTR1({SERIE_EQUIPAMENTO, IP_EQUIPAMENTO, PORTA_EQUIPAMENTO, false, sub.toStdString()},
                     caminho("ZEDA.ini"));
    m_secao->AoSelecionar();
    EXPECT_EQ(c<QLineEdit>("edtPastaLocal")->text(), sub);
    EXPECT_EQ(m_secao->pastaAtual(), QDir(sub).absolutePath());
}

}  // namespace
}  // namespace zeda::gui
