/*
 * Checks the parsing of directory listings in both record formats, the progress texts of a
 * transfer, the test for names received from the device, and the plan for a base update. The
 * listings are byte strings built by hand, so the tests fix the exact layout and what happens to a
 * record cut short. The planner gets its view of the disk through a callback, so no real files are
 * needed.
 */
#include "app/ListagemDiretorio.h"
#include "app/PaginaArquivos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace zeda {
namespace {

using namespace std::string_literals;

// The result is a view without ownership, so the string must outlive it. A temporary is fine only
// while the parse happens in the same expression.
ByteSpan span(const std::string& s)
{
    return ByteSpan(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

TEST(ListagemDiretorio, FormatsRecordsAndOrder)
{
    // Format 0: 8-byte records from offset 8, names of two characters.
    const std::string f0 = "\0\0\0\0\0\0\0\0"s + "\x10\0\0\0" "\0LP\0"s + "\x05\0\0\0" "\0ab\0"s + "\x01\0\0"s;
    const DirectoryListing l0 = ParseDirectoryListing(span(f0));
    EXPECT_EQ(l0.format, 0);
    ASSERT_EQ(l0.entries.size(), 2u);
    EXPECT_EQ(l0.entries[0].name, "ab");  // case-insensitive order
    EXPECT_EQ(l0.entries[1].name, "LP");
    EXPECT_EQ(l0.entries[1].size, 16u);
    EXPECT_FALSE(l0.entries[1].modified);

    // Format 1: a one-character name reads no tail, a long one reads it,
    // time 0 is the epoch.
    const std::string f1 = "\xFF\xFF\x01\0"s + std::string(12, '\0') +
                           "\x07\0\0\0"s + std::string(8, '\0') + "\0\x01" "X\0"s +
                           "\x00\x01\0\0"s + "\x3C\0\0\0\0\0\0\0"s + "\0\x05" "CONFG"s;
    const DirectoryListing l1 = ParseDirectoryListing(span(f1));
    EXPECT_EQ(l1.format, 1);
    ASSERT_EQ(l1.entries.size(), 2u);
    EXPECT_EQ(l1.entries[0].name, "CONFG");
    EXPECT_EQ(l1.entries[0].size, 256u);
    EXPECT_EQ(l1.entries[1].name, "X");
    EXPECT_EQ(*l1.entries[1].modified, 0);
    EXPECT_EQ(ModifiedText(*l1.entries[0].modified), "1970-01-01 00:01:00");

    // Any other format, and a record cut short, give nothing.
    EXPECT_TRUE(ParseDirectoryListing(span("\xFF\xFF\x02\0"s + std::string(20, '\0'))).entries.empty());
    EXPECT_TRUE(ParseDirectoryListing(span("\xFF\xFF\x01\0"s + std::string(12, '\0') + "\x01\0\0"s)).entries.empty());
}

// An empty transfer gives 0 instead of dividing by zero, and percentages are cut down, never
// rounded up to 100 early. Speed is in units of 1024 bytes and stays 0 at 0.9 s; 10240 bytes in 2
// s give 5.0. The text rounds the speed, so 511.6 shows as 512.
TEST(TransferenciaPainel, PercentSpeedAndSizeText)
{
    EXPECT_EQ(PercentualTransferencia(0, 0), 0);
    EXPECT_EQ(PercentualTransferencia(50, 200), 25);
    // 100 MB files: done * 100 would not fit in 32 bits.
    EXPECT_EQ(PercentualTransferencia(99'999'999, 100'000'000), 99);
    EXPECT_EQ(PercentualTransferencia(4'000'000'000ULL, 4'294'967'295ULL), 93);
    EXPECT_EQ(VelocidadeTransferencia(1'000'000, 0.9), 0.0);
    EXPECT_DOUBLE_EQ(VelocidadeTransferencia(10240, 2.0), 5.0);
    EXPECT_EQ(TextoTamanhoTransferencia(52'428'800, 104'857'600, 511.6), "52428800/104857600 bytes (512 kB/s; 50 %)");
}

TEST(TransferenciaPainel, ElapsedAndStartTexts)
{
    // Leading units are left out when zero, but once a larger unit is shown the smaller ones
    // follow even at zero.
    EXPECT_EQ(TextoDuracao(5), "5s");
    EXPECT_EQ(TextoDuracao(120), "2m 0s");
    EXPECT_EQ(TextoDuracao(3600 + 5), "1h 0m 5s");
    EXPECT_EQ(TextoDuracaoOperacao(1.234), "1.23 s");
    EXPECT_EQ(TextoDuracaoOperacao(0.0), "0.00 s");

    const char* antes = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer from getenv. Later the pointer is
    // only compared with null, to tell an unset TZ from an empty one.
    const std::string fusoAntes = antes != nullptr ? antes : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The remainder by 86400 is 80000, so subtracting it gives midnight UTC, and 86399 more gives
    // the last second of that day.
    const std::time_t quase = 1'700'000'000 - (1'700'000'000 % 86400) + 86399;  // 23:59:59
    EXPECT_EQ(TextoInicioTransferencia(quase - 3600, quase), "22:59:59");
    // The calendar day decides, not the elapsed time: two seconds later is already yesterday. In
    // the next case the clock is two dates ahead, so the full date appears.
    EXPECT_EQ(TextoInicioTransferencia(quase, quase + 2), "ontem 23:59:59") << "past midnight";
    EXPECT_EQ(TextoInicioTransferencia(quase, quase + 86401 + 1), "2023-11-14 23:59:59");
    // TZ belongs to the whole process, so it is put back for tests that run later in it.
    if (antes != nullptr) {
        ::setenv("TZ", fusoAntes.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST(TransferenciaPainel, DeviceNamesThatCannotLeaveTheFolder)
{
    for (const char* bom : {"CA", "LC", "a.b", "..x", "Nome com espaço"}) EXPECT_TRUE(NomeLocalSeguro(bom)) << bom;
    // Only the exact names "." and ".." are refused for their dots, so "..x" above passes. Either
    // kind of slash, a control character such as a newline, or an empty name is refused.
    for (const char* mau : {"", ".", "..", "../x", "a/b", "/etc", "a\\b", "a\nb"}) EXPECT_FALSE(NomeLocalSeguro(mau)) << mau;
}

TEST(AtualizacaoBase, PlanByMissingFiles)
{
    using Tipo = PlanoAtualizacaoBase::Tipo;
    using Pergunta = PlanoAtualizacaoBase::Pergunta;
    struct Caso {
        std::set<std::string> faltam;
        Tipo tipo;
        Pergunta pergunta;
        std::vector<std::string> enviar;
        std::vector<std::string> faltando;
    };
    // LP, LH and LJ are required: without one of them nothing is sent. Missing NT alone makes the
    // update incremental, while missing LI and LE still allow a full one with a different
    // question. The last row shows that missing names follow the plan's order, LH before LE, not
    // the alphabetical order of the set.
    const Caso casos[] = {
        {{}, Tipo::Completa, Pergunta::Nenhuma, {"LP", "LH", "LJ", "NT", "LI", "LE"}, {}},
        {{"NT"}, Tipo::Incremental, Pergunta::Incremental, {"LP", "LH", "LJ", "LI", "LE"}, {}},
        {{"LI", "LE"}, Tipo::Completa, Pergunta::SubstituirTudo, {"LP", "LH", "LJ", "NT"}, {}},
        {{"NT", "LI", "LE"}, Tipo::Completa, Pergunta::SemBiometria, {"LP", "LH", "LJ"}, {}},
        {{"LP"}, Tipo::Nenhuma, Pergunta::Nenhuma, {}, {"LP"}},
        {{"LE", "LH"}, Tipo::Nenhuma, Pergunta::Nenhuma, {}, {"LH", "LE"}},
    };
    for (const Caso& c : casos) {
        const PlanoAtualizacaoBase p =
            PlanejarAtualizacaoBase([&](const std::string& n) { return c.faltam.count(n) == 0; });
        EXPECT_EQ(p.tipo, c.tipo);
        EXPECT_EQ(p.pergunta, c.pergunta);
        EXPECT_EQ(p.enviar, c.enviar);
        EXPECT_EQ(p.faltando, c.faltando);
    }
    // The three bases that can be renamed change L to N on the device; NT, LI and LE keep their
    // names.
    EXPECT_EQ(NomeBaseNoEquipamento("LP"), "NP");
    EXPECT_EQ(NomeBaseNoEquipamento("LJ"), "NJ");
    EXPECT_EQ(NomeBaseNoEquipamento("NT"), "NT");
    EXPECT_EQ(NomeBaseNoEquipamento("LI"), "LI");
    EXPECT_EQ(NomeBaseNoEquipamento("LE"), "LE");
}

}  // namespace
}  // namespace zeda
