#include "app/ConfigRede.h"

#include "app/ArquivoIni.h"
#include "tests/unit/protocol/Ambiente.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace zeda {
namespace {

using teste::IP;

TEST(MontarDestinoIP, MaskAndGatewayOnlyWhereTheModelTakesThem)
{
    struct Caso {
        DestinoIP destino;
        bool configuraGateway;
        const char* esperado;
    };
    const Caso casos[] = {
        {{"10.0.0.5", std::nullopt, false, false, ""}, true, "10.0.0.5"},
        {{"10.0.0.5", "255.255.255.0", false, false, ""}, false, "10.0.0.5/255.255.255.0"},
        {{"10.0.0.5", std::nullopt, true, true, ""}, true, "10.0.0.5//#"},
        {{"10.0.0.5", "255.255.255.0", true, false, "10.0.0.1"}, true, "10.0.0.5/255.255.255.0/10.0.0.1"},
        {{"10.0.0.5", std::nullopt, true, false, "10.0.0.1"}, true, "10.0.0.5//10.0.0.1"},
        {{"10.0.0.5", "255.0.0.0", true, true, ""}, true, "10.0.0.5/255.0.0.0/#"},
        // A VT-R1 never gets a gateway part.
        {{"10.0.0.5", std::nullopt, true, false, "10.0.0.1"}, false, "10.0.0.5"},
        {{"10.0.0.5", "255.0.0.0", true, true, ""}, false, "10.0.0.5/255.0.0.0"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MontarDestinoIP(c.destino, c.configuraGateway), c.esperado) << c.esperado;
}

TEST(ModeloConfiguraGateway, SetOfModelsHighBitIgnored)
{
    for (int m = 0; m < 10; ++m) {
        const bool esperado = m == 4 || m == 5 || m == 7 || m == 8;
        EXPECT_EQ(ModeloConfiguraGateway(m), esperado) << m;
        EXPECT_EQ(ModeloConfiguraGateway(m | 0x80), esperado) << m;
    }
}

TEST(LerMacDigitado, SixHexPairsJoinedByColonsOnly)
{
    EXPECT_EQ(LerMacDigitado("00:1a:2B:3c:4D:ff"), (Mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFF}));
    // The sixth text has the right length of 17 but its colons are misplaced, and the last has a
    // sign that a lenient number parser would accept.
    for (const char* ruim : {"00:1A:2B:3C:4D:5G", "00-1A-2B-3C-4D-5E", "00:1A:2B:3C:4D", "00:1A:2B:3C:4D:5E:",
                             "", "0:1A:2B:3C:4D:5E0", "00:1A:2B:3C:4D:+E"}) {
        EXPECT_FALSE(LerMacDigitado(ruim)) << ruim;
    }
    EXPECT_EQ(FormatarMacMaiusculo({0x02, 0x5a, 0x7f, 0x0a, 0xb0, 0x01}), "02:5A:7F:0A:B0:01");
}

TEST(ConflitoIP, NamesTheHolderByTheFirstRuleThatApplies)
{
    const Mac deFabrica = {0x02, 0x5A, 0x7F, 0x00, 0x00, 0x09};
    const Mac outro = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    const Mac ninguem{};
    std::vector<TConfiguracaoVTR1> conhecidos(1);
    conhecidos[0].NumSerie = "1:0:0:9";
    conhecidos[0].EnderecoIP = "10.0.0.9";
    struct Caso {
        const char* ip;
        Mac mac;
        const char* nome;
        const char* quem;  // nullptr: no conflict
    };
    const Caso casos[] = {
        {"10.0.0.9", deFabrica, "host", "(Equipamento: 1:0:0:9)"},
        {"10.0.0.8", deFabrica, "host", "(Equipamento com MAC 02:5A:7F:00:00:09)"},
        {"10.0.0.8", outro, "pc.local", "(Host: pc.local)"},
        {"10.0.0.8", outro, "", ""},
        {"10.0.0.9", ninguem, "host", nullptr},
    };
    for (const Caso& c : casos) {
        const FontesConflito fontes{[&](Ipv4) { return c.mac; }, [&](Ipv4) { return std::string(c.nome); }};
        const auto msg = ConflitoIP(IP(c.ip), conhecidos, "02:5a:7f:", fontes);
        if (!c.quem) {
            EXPECT_FALSE(msg) << c.ip;
            continue;
        }
        ASSERT_TRUE(msg) << c.ip;
        EXPECT_EQ(*msg, std::string("Conflito de IP: ") + c.ip +
                            "\r\nJá existe um computador ou equipamento com esse IP na rede.\r\n" + c.quem);
    }
}

TEST(EscolherEnderecoLocal, FirstAddressOnTheDevicesNetwork)
{
    const std::vector<Ipv4> locais = {IP("127.0.0.1"), IP("192.168.1.10"), IP("10.250.0.1"), IP("10.250.9.9")};
    EXPECT_EQ(EscolherEnderecoLocal(locais, IP("10.250.1.7"), IP("255.255.0.0")), 2u);
    EXPECT_EQ(EscolherEnderecoLocal(locais, IP("10.250.9.7"), IP("255.255.255.0")), 3u);
    EXPECT_EQ(EscolherEnderecoLocal(locais, IP("172.16.0.1"), IP("255.255.0.0")), 0u);
    // A zero mask matches the first address.
    EXPECT_EQ(EscolherEnderecoLocal(locais, IP("172.16.0.1"), 0), 0u);
    EXPECT_EQ(EscolherEnderecoLocal({}, IP("172.16.0.1"), 0), 0u);
}

TEST(PrefixoMacFabricante, SettingOrDefault)
{
    const std::string caminho =
        (std::filesystem::temp_directory_path() / ("zeda-prefixo-" + std::to_string(getpid()) + ".ini")).string();
    // A leftover file would hide the default, which is expected when the file does not exist.
    std::filesystem::remove(caminho);
    EXPECT_EQ(PrefixoMacFabricante(caminho), PREFIXO_MAC_PADRAO);
    ArquivoIni ini;
    ini.EscreverValor(SECAO_CONFIG, "PrefixoMacFabricante", "00:AA:BB:");
    ini.Gravar(caminho);
    EXPECT_EQ(PrefixoMacFabricante(caminho), "00:AA:BB:");
    std::filesystem::remove(caminho);
}

}  // namespace
}  // namespace zeda
