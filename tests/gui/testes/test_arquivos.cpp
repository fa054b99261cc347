// The file and configuration pages in the tests window on an ORIM40: a file
// up and back down byte for byte, and the configuration file through the grid.

#include "BancadaTestes.h"

#include "ui/tests/TSecaoArquivos.h"
#include "ui/tests/TSecaoConfiguracao.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace zeda::gui {
namespace {

// The tests move files between a temporary folder and the ORIM40 through the window's pages, then
// check the device's side with the simulator's own `file ... get` and `put`. That second route
// does not pass through the window, so a fault in its transfer cannot hide itself. A page is
// brought to the front with `mostrar` before its buttons are clicked, and each control command
// must answer `ok` before the bytes are compared.
class PaginasArquivoConfiguracao : public BancadaTestes {
protected:
    std::string dispositivo() const { return ipDoModelo("ORIM40"); }
    std::string local(const char* nome) const { return m_local.filePath(QString::fromLatin1(nome)).toStdString(); }
    // A file that cannot be opened reads as an empty string, just like an empty file. The
    // comparisons below still fail on it because they expect content.
    static std::string ler(const std::string& caminho)
    {
        QFile f(QString::fromStdString(caminho));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    // A failed ASSERT here leaves this helper but not the test that called it. The file is closed,
    // and so flushed, when `f` goes out of scope.
    static void escrever(const std::string& caminho, const std::string& bytes)
    {
        QFile f(QString::fromStdString(caminho));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    void mostrar(const char* aba)
    {
        c<QTabWidget>("pctGeral")->setCurrentWidget(c<QWidget>(aba));
    }

    // No blanks in its path: paths travel on the simulator's control line.
    QTemporaryDir m_local{QDir::tempPath() + QStringLiteral("/zeda-testes-XXXXXX")};
};

TEST_F(PaginasArquivoConfiguracao, FileGoesUpAndComesBackByteExact)
{
    abrir("ORIM40");
    std::string dados(9000, '\0');
    // Starts 3, 10, 17 and wraps after i = 36 (255) to 6. Since 7 is odd, every byte value, zero
    // included, appears once in each run of 256.
    for (std::size_t i = 0; i < dados.size(); ++i) dados[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    escrever(local("dados.bin"), dados);
    mostrar("tbsArquivosVTR3");
    auto* secao = janela().findChild<TSecaoArquivos*>();
    ASSERT_NE(secao, nullptr);
    secao->abrirPasta(m_local.path());
    auto* lista = c<QListWidget>("shvLocal");
    ASSERT_EQ(lista->findItems(QStringLiteral("dados.bin"), Qt::MatchExactly).size(), 1);
    lista->findItems(QStringLiteral("dados.bin"), Qt::MatchExactly).first()->setSelected(true);
    c<QPushButton>("btnUploadLista")->click();
    secao->subirUnico(QString());
    ASSERT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    ASSERT_EQ(controle("file " + dispositivo() + " get dados.bin " + local("no-equipamento")).rfind("ok", 0), 0u);
    EXPECT_TRUE(ler(local("no-equipamento")) == dados);

    // With the local copy gone, the comparison below can only pass on bytes that came back from
    // the device.
    QFile::remove(QString::fromStdString(local("dados.bin")));
    c<QPushButton>("btnDownloadLista")->click();
    ASSERT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    EXPECT_TRUE(ler(local("dados.bin")) == dados);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(local("dados.bin.part"))));
    EXPECT_TRUE(c<QWidget>("pnlTransferencia")->isHidden());
}

TEST_F(PaginasArquivoConfiguracao, ConfigurationFileGridEditIsSaved)
{
    abrir("ORIM40");
    escrever(local("ca"), "Mode=1\r\nCard=2\r\n");
    ASSERT_EQ(controle("file " + dispositivo() + " put CA " + local("ca")).rfind("ok", 0), 0u);
    mostrar("tbsConfiguracao");
    c<QPushButton>("btnLerCA")->click();
    auto* grade = c<QTableWidget>("sgrCA");
    ASSERT_EQ(grade->rowCount(), 2);
    // Row 1, column 1 is the value of the second line, so `Card=2` becomes `Card=7`, while
    // `Mode=1` and the CRLF endings must come through untouched.
    grade->item(1, 1)->setText(QStringLiteral("7"));
    c<QPushButton>("btnSalvarCA")->click();
    ASSERT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    ASSERT_EQ(controle("file " + dispositivo() + " get CA " + local("ca-depois")).rfind("ok", 0), 0u);
    EXPECT_EQ(ler(local("ca-depois")), "Mode=1\r\nCard=7\r\n");
}

}  // namespace
}  // namespace zeda::gui
