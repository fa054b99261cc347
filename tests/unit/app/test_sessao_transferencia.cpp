// Downloads into local files through the shared session routines, against a
// fake device file system: the final name only ever holds a whole file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tests/unit/protocol/BancadaComandos.h"
#include "tests/unit/protocol/EquipamentoTransferencia.h"
#include "app/SessaoTransferencia.h"

namespace zeda {
namespace {

namespace fs = std::filesystem;
using teste::BancadaComandos;
using teste::EquipamentoTransferencia;
using teste::SubOperacao;

// A file that cannot be opened reads as an empty string, so comparing with non-empty contents also
// proves that the file exists.
std::string ler(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the contents are on disk before the
// next step. Existing contents are replaced.
void gravar(const fs::path& p, const std::string& s)
{
    std::ofstream(p, std::ios::binary) << s;
}

class Download : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep parallel runs apart. The folder is removed first
        // in case an earlier process with the same id left one behind.
        pasta = fs::temp_directory_path() / ("zeda-download-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        eq.Arquivos["A.TXT"] = Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
        destino = pasta / "A.TXT";
    }
    void TearDown() override { fs::remove_all(pasta); }

    // Runs the download in a session, as the callers do.
    ResultadoDownload baixar(const std::string& remoto)
    {
        ResultadoDownload r = ResultadoDownload::Concluido;
        EmSessaoTransferencia(*b.conector, [&] { r = BaixarParaArquivo(*b.conector, remoto, destino, bytes); });
        return r;
    }

    // The bench comes before the fake device because members are built in declaration order and
    // the device is constructed from the bench.
    BancadaComandos b;
    EquipamentoTransferencia eq{b};
    fs::path pasta;
    fs::path destino;
    std::uint32_t bytes = 0;
};

TEST_F(Download, WholeFileLandsUnderItsNameAndTheSessionCloses)
{
    // The old text has twelve bytes and the download ten, so overwriting in place without
    // truncating would leave a visible tail.
    gravar(destino, "old contents");
    EXPECT_EQ(baixar("A.TXT"), ResultadoDownload::Concluido);
    EXPECT_EQ(bytes, 10u);
    EXPECT_EQ(ler(destino), "0123456789");
    EXPECT_FALSE(fs::exists(CaminhoParcial(destino)));
    EXPECT_EQ(eq.Contar(4), 2u);  // one close before the opening, one after
    EXPECT_FALSE(eq.SessaoAberta);
}

TEST_F(Download, CancelMissingFileAndFailureLeaveThePreviousFile)
{
    struct Caso {
        const char* nome;
        const char* remoto;
        std::function<void()> preparar;
        ResultadoDownload esperado;
        bool lanca;
    };
    const Caso casos[] = {
        {"cancelled after the first piece", "A.TXT",
         [&] {
             // The cancel waits for a progress report above zero, so the transfer is stopped with
             // some data already received.
             b.conector->DefinirOnProgresso([](TConectorVTR1& c, std::uint32_t feitos, std::uint32_t) {
                 if (feitos > 0) c.CancelarTransferencia();
             });
         },
         ResultadoDownload::Cancelado, false},
        {"no such file", "NADA", [] {}, ResultadoDownload::Ausente, false},
        {"piece 1 never comes", "A.TXT",
         [&] {
             // The script picks out suboperation 7 when the 32-bit value at offset 2 of its fields
             // is 1, so piece 0 still arrives and the failure comes midway. The expected result in
             // this row is not read, because the download throws.
             eq.DefinirRoteiro(
                 [](const SubOperacao& s) { return s.Numero == 7 && LerU32LE(s.Campos.data() + 2) == 1; });
         },
         ResultadoDownload::Concluido, true},
    };
    // The cases share one fixture, so the progress callback and the script are cleared before each
    // one. Otherwise the first case's cancel would still act in the later ones.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        gravar(destino, "old contents");
        b.conector->DefinirOnProgresso({});
        eq.DefinirRoteiro({});
        caso.preparar();
        if (caso.lanca) {
            EXPECT_THROW(baixar(caso.remoto), EComunicadorVTR1);
        } else {
            EXPECT_EQ(baixar(caso.remoto), caso.esperado);
        }
        EXPECT_EQ(ler(destino), "old contents");
        EXPECT_FALSE(fs::exists(CaminhoParcial(destino)));
        EXPECT_FALSE(eq.SessaoAberta);
    }
}

TEST_F(Download, UnwritableFolderIsALocalErrorAndClosesTheSession)
{
    // The parent folder is never created, so the local file cannot be opened. The error must reach
    // the caller as a local one, and the session must not stay open on the device.
    destino = pasta / "missing-folder" / "A.TXT";
    EXPECT_THROW(baixar("A.TXT"), EArquivoLocal);
    EXPECT_FALSE(eq.SessaoAberta);
}

}  // namespace
}  // namespace zeda
