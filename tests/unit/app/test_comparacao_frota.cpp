/*
 * Tests the comparison of sixteen settings across several devices, from reading them to the CSV
 * text. device() makes readings with predictable values, which the tests then disturb in single
 * cells before calling CompararFrota or TextoCsvComparacao. A missing value means the setting was
 * not read, and it must never count as a difference. The last test drives the reading itself
 * through FakeDevice and a callback that fails midway, and checks that the server entry is put
 * back.
 */
#include "app/ComparacaoFrota.h"

#include "protocol/wire/Codec.h"
#include "protocol/wire/EComunicadorVTR1.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zeda {
namespace {

// Gives setting n the value base + n, so with base 100 setting 3 holds 103. Settings count from 1
// and the array from 0. Two devices with the same base agree everywhere.
LeituraFrota device(const std::string& label, std::uint16_t base)
{
    LeituraFrota l;
    l.Rotulo = label;
    for (int n = 1; n <= NUM_CONFIGURACOES_FROTA; ++n)
        l.Valores[static_cast<std::size_t>(n - 1)] = static_cast<std::uint16_t>(base + n);
    return l;
}

TEST(ComparacaoFrota, MarksCellsThatDifferFromTheFirstDevice)
{
    std::vector<LeituraFrota> frota{device("a", 100), device("b", 100), device("c", 100)};
    frota[1].Valores[2] = 7;  // configuration 3 of the second device
    // The reference itself is the odd one here, so the marks fall on the other two and never on
    // the first device.
    frota[0].Valores[4] = 9;  // configuration 5 of the first: the others both differ from it
    const std::vector<LinhaComparacao> linhas = CompararFrota(frota);
    ASSERT_EQ(linhas.size(), 16u);
    EXPECT_EQ(linhas[0].Numero, 1);
    EXPECT_EQ(linhas[0].Nome, "Catraca");
    EXPECT_EQ(linhas[15].Nome, "Botoeira offline");
    for (const LinhaComparacao& l : linhas) {
        std::vector<bool> esperado{false, false, false};
        if (l.Numero == 3) esperado = {false, true, false};
        if (l.Numero == 5) esperado = {false, true, true};
        EXPECT_EQ(l.DifereDaReferencia, esperado) << "config " << l.Numero;
        EXPECT_EQ(l.Diferem, l.Numero == 3 || l.Numero == 5) << "config " << l.Numero;
    }
}

TEST(ComparacaoFrota, UnreadCellsNeitherDifferNorServeAsReference)
{
    std::vector<LeituraFrota> frota{device("a", 0), device("b", 0), device("c", 0)};
    frota[0].Valores[0].reset();  // the first device could not give configuration 1
    frota[0].Erro = "Timeout";
    // Setting 1 now reads none, 1, 42: the second device becomes the reference and only the third
    // is marked.
    frota[2].Valores[0] = 42;
    frota[1].Valores[1].reset();  // configuration 2 read only by the others, equal
    const std::vector<LinhaComparacao> linhas = CompararFrota(frota);
    // The second device's value is the reference when the first has none.
    EXPECT_EQ(linhas[0].DifereDaReferencia, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(linhas[0].Diferem);
    EXPECT_EQ(linhas[1].DifereDaReferencia, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(linhas[1].Diferem);

    // Only one device read: nothing to compare with.
    std::vector<LeituraFrota> sozinho{device("a", 0), LeituraFrota{}};
    sozinho[1].Erro = "Timeout";
    for (const LinhaComparacao& l : CompararFrota(sozinho))
        EXPECT_FALSE(l.Diferem);
}

TEST(ComparacaoFrota, CsvHasTheLabelsAsGivenAndEmptyCellsWhereUnread)
{
    std::vector<LeituraFrota> frota{device("127.0.0.2", 0), device("127.0.0.3:5600", 10)};
    frota[1].Valores.fill(std::nullopt);
    // The largest 16-bit value must print as a number and not pass for an unread cell.
    frota[1].Valores[0] = 65535;
    frota[1].Erro = "Timeout";
    const std::string csv = TextoCsvComparacao(frota);
    std::istringstream linhas(csv);
    std::vector<std::string> l;
    for (std::string s; std::getline(linhas, s);)
        l.push_back(s);
    // One header line and sixteen settings.
    ASSERT_EQ(l.size(), 17u) << csv;
    EXPECT_EQ(l[0], "config,name,127.0.0.2,127.0.0.3:5600");
    EXPECT_EQ(l[1], "1,Catraca,1,65535");
    // The comma stays although the cell is empty, which keeps later columns in place.
    EXPECT_EQ(l[2], "2,Ativação,2,");
    EXPECT_EQ(l[8], "8,Inversão/Envio PINs/etc.,8,");
    EXPECT_EQ(l[16], "16,Botoeira offline,16,");
    // getline drops the line ends, so the final one has to be checked on the whole text.
    EXPECT_EQ(csv.back(), '\n');

    // A label that would break the columns is quoted.
    frota[0].Rotulo = "a,\"b\"";
    // The label is wrapped in quotes and its inner quotes are doubled. Twenty-five characters
    // reach just into the next label, which shows that the separating comma stays outside the
    // quotes.
    EXPECT_EQ(TextoCsvComparacao(frota).substr(0, 25), "config,name,\"a,\"\"b\"\"\",127");
}

// The takeover's device operations; the server-entry writes are recorded.
class FakeDevice final : public IEquipamentoServidor {
public:
    ConfigIP LerConfigIP() override
    {
        if (failRead) throw EComunicadorVTR1("Timeout (cmd 1, 4)");
        ConfigIP c;
        TextoParaIP("10.9.9.9", c.IPServidor);
        return c;
    }
    void AlterarConfiguracaoServidor(const std::string&, const std::optional<TInfoIP>& info) override
    {
        // A call without network data is noted as "none", so the list shows clearing and restoring
        // in the order they happened.
        servers.push_back(info ? IPParaTexto(info->IP) : std::string("none"));
    }

    bool failRead = false;
    std::vector<std::string> servers;
};

TEST(ComparacaoFrota, ReadingStopsAtTheFirstFailureAndGivesTheServerBack)
{
    FakeDevice dev;
    std::vector<int> lidas;
    LeituraFrota l;
    l.Valores[15] = 1;  // left from an earlier reading: cleared
    LerConfiguracoesFrota(
        dev, "1:2:3:4",
        [&](int n) -> std::uint16_t {
            // Noted before the throw, so the failing setting 4 appears in the list although it
            // yields no value.
            lidas.push_back(n);
            if (n == 4) throw EComunicadorVTR1("Erro 5 no comando 26");
            return static_cast<std::uint16_t>(n * 2);
        },
        l, [] { return std::vector<Ipv4>{}; });
    EXPECT_EQ(lidas, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(l.Erro, "Erro 5 no comando 26");
    // Values read before the failure are kept: setting 3 gave 3 * 2 = 6.
    EXPECT_EQ(l.Valores[2], 6);
    EXPECT_FALSE(l.Valores[3].has_value());
    EXPECT_FALSE(l.Valores[15].has_value());
    // The server entry is cleared first and then restored to the address LerConfigIP gave, even
    // though the reading in between failed.
    EXPECT_EQ(dev.servers, (std::vector<std::string>{"none", "10.9.9.9"}));

    // A device whose network data cannot be read is not read at all.
    FakeDevice mudo;
    mudo.failRead = true;
    lidas.clear();
    LerConfiguracoesFrota(
        mudo, "1:2:3:4",
        [&](int n) -> std::uint16_t {
            lidas.push_back(n);
            return 0;
        },
        l, [] { return std::vector<Ipv4>{}; });
    // Without the network data there would be no server address to restore, so no setting is
    // requested.
    EXPECT_TRUE(lidas.empty());
    // The same reading object is used again, so the new error must replace the earlier one.
    EXPECT_EQ(l.Erro, "Timeout (cmd 1, 4)");
    EXPECT_TRUE(l.Falhou());
}

}  // namespace
}  // namespace zeda
