/*
 * Checks how settings are parsed, validated, loaded and saved in an INI file. The first tests hand
 * text straight to the parsing functions and compare the results with tables. The later ones use a
 * fixture that gives each test its own temporary folder, put raw bytes in the file, call the load
 * and save functions, and compare the whole file byte for byte. Key order, section order and line
 * endings are therefore part of what is checked, and a change to any of them in the writer breaks
 * these tests.
 */
#include "app/ConfiguracaoZEDA.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <cstdlib>

namespace zeda {
namespace {

namespace fs = std::filesystem;

}  // namespace

// Readable failure messages.
void PrintTo(const TConfiguracaoRede& r, std::ostream* os)
{
    *os << r.Endereco << "/" << r.Mascara;
}
// GoogleTest finds this overload by argument-dependent lookup, which does not look into unnamed
// namespaces, so the unnamed namespace is closed before it and opened again after it.
void PrintTo(const TConfiguracaoVTR1& c, std::ostream* os)
{
    *os << "{" << c.NumSerie << " " << c.EnderecoIP << " " << c.Porta << " " << c.ConsultarDireto << " \""
        << c.PastaLocal << "\"}";
}

namespace {

TEST(ListaPortas, VerdictAndPorts)
{
    // Ports and verdict are judged apart, because an invalid list still returns what could be
    // read. "70000,6000" yields only 6000, while "6000,5546" keeps 5546 and is invalid all the
    // same. An empty item between two commas spoils the list, but a comma at the end does not.
    struct Case {
        const char* texto;
        TDynArrayPorts portas;
        bool valida;
    } cases[] = {
        {"6000,6001", {6000, 6001}, true},
        {"", {}, true},
        {" 6000 , 0,65535,", {6000, 0, 65535}, true},
        {"6000,5546", {6000, 5546}, false},  // the command port itself
        {"5548", {5548}, false},             // the image port
        {"70000,6000", {6000}, false},
        {"-1", {}, false},
        {"6000,,6001", {6000, 6001}, false},
        {"$1770", {}, false},
        {"abc,6001", {6001}, false},
        {"99999999999999999999", {}, false},
    };
    for (const Case& c : cases) {
        const ListaPortas lista = LerListaPortas(c.texto);
        EXPECT_EQ(lista.Portas, c.portas) << c.texto;
        EXPECT_EQ(lista.Valida, c.valida) << c.texto;
    }
    // Text goes out without spaces, so a list read from " 6000 , 0" would not come back in the
    // spelling it had.
    EXPECT_EQ(PortasComoTexto({6000, 6001}), "6000,6001");
    EXPECT_EQ(PortasComoTexto({}), "");
}

TEST(Redes, HostBitsAndMessages)
{
    struct Case {
        const char* endereco;
        const char* mascara;
        VereditoRede veredito;
        std::string_view mensagem;
    } cases[] = {
        {"192.168.1.0", "255.255.255.0", VereditoRede::Valida, ""},
        {"192.168.1.5", "255.255.255.0", VereditoRede::CombinacaoInvalida, "Combinação inválida de IP/máscara."},
        {"10.1.2.0", "255.255.0.0", VereditoRede::CombinacaoInvalida, "Combinação inválida de IP/máscara."},
        {"10.1.2.0", "255.255.255.0", VereditoRede::Valida, ""},
        {"10.1.2", "255.255.255.0", VereditoRede::EnderecoInvalido, "Endereço de rede inválido."},
        {"10.1.2.0", "255.255.255.256", VereditoRede::MascaraInvalida, "Máscara de rede inválida."},
    };
    for (const Case& c : cases) {
        const VereditoRede v = ValidarRede(c.endereco, c.mascara);
        EXPECT_EQ(v, c.veredito) << c.endereco << "/" << c.mascara;
        EXPECT_EQ(MensagemVeredito(v), c.mensagem);
    }

    // The pair with unreadable text is left out and the others keep their order, so three entries
    // go in and two come out.
    const TDynArrayRedeVTR1 pares =
        RedesComoPares({{"192.168.1.0", "255.255.255.0"}, {"x", "y"}, {"10.0.0.0", "255.0.0.0"}});
    // A fatal check, because the lines below index both elements.
    ASSERT_EQ(pares.size(), 2u);
    EXPECT_EQ(pares[0].Endereco, htonl(0xC0A80100u));
    EXPECT_EQ(pares[0].Mascara, htonl(0xFFFFFF00u));
    EXPECT_EQ(pares[1].Endereco, htonl(0x0A000000u));
}

TEST(ConfigVTR1, LoadsEveryFormOfEntry)
{
    struct Case {
        const char* linha;
        TConfiguracaoVTR1 esperada;
    } cases[] = {
        {"1:2:3:4=10.0.0.7:6000,\"C:\\Dados\\vt\",1", {"1:2:3:4", "10.0.0.7", 6000, true, "C:\\Dados\\vt"}},
        {"1:2:3:4=10.0.0.7", {"1:2:3:4", "10.0.0.7", 5546, false, ""}},                    // address only
        {"1:2:3:4=10.0.0.7:70000,\"C:\\x\",1", {"1:2:3:4", "10.0.0.7", 5546, false, ""}},  // port out of range
        {"1:2:3:4=10.0.0.7:,\"C:\\x\",1", {"1:2:3:4", "10.0.0.7", 5546, false, ""}},
        {"1:2:3:4=host:6000,\"C:\\x\",1", {"1:2:3:4", "host", 6000, false, ""}},  // not an IPv4 text
        {"1:2:3:4=10.0.0.7,\"\",0", {"1:2:3:4", "10.0.0.7", 5546, false, ""}},
        {"1:2:3:4=10.0.0.7,0,1", {"1:2:3:4", "10.0.0.7", 5546, true, ""}},  // "0" stands for no folder
        {"1:2:3:4=10.0.0.7,\"/a,b\",2", {"1:2:3:4", "10.0.0.7", 5546, true, "/a,b"}},
        {"1:2:3:4", {"1:2:3:4", "", 5546, false, ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LerLinhaConfigVTR1(c.linha), c.esperada) << c.linha;
}

TEST(ConfigVTR1, FindAndAdd)
{
    TListaConfigVTR1 lista{{"1:2:3:4", "10.0.0.7", 5546, false, ""},
                           {"1:2:3:5", "10.0.0.8", 6000, false, ""},
                           {"1:2:3:4", "10.0.0.8", 5546, false, ""}};
    EXPECT_EQ(BuscarConfigPorNumSerie(lista, "1:2:3:4"), &lista[0]);
    EXPECT_EQ(BuscarConfigPorEndereco(lista, "10.0.0.8"), &lista[1]);
    // Searches compare the whole text, so neither a shortened serial nor an address with its port
    // attached finds an entry.
    EXPECT_EQ(BuscarConfigPorNumSerie(lista, "1:2:3"), nullptr);
    EXPECT_EQ(BuscarConfigPorEndereco(lista, "10.0.0.8:6000"), nullptr);

    TConfiguracaoVTR1& nova = AdicionarConfigVTR1(lista, "0001:0002:0003:0004");
    // A new entry starts with port 0, not the 5546 that the line parser falls back to, and its
    // serial is kept as given, leading zeros included.
    EXPECT_EQ(nova, (TConfiguracaoVTR1{"0001:0002:0003:0004", "", 0, false, ""}));
    // The returned reference is the element inside the list, so filling it in changes the list
    // itself.
    EXPECT_EQ(&nova, &lista.back());
}

class ConfiguracaoArquivo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // folder name can be taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "zeda-cfg-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = (m_dir / "ZEDA.ini").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string read() const
    {
        // Binary mode keeps \r\n and \n apart, which the byte comparisons depend on.
        std::ifstream in(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The temporary stream is closed at the end of the statement, so the bytes are on file before
    // the code under test opens it.
    void write(const std::string& bytes) const { std::ofstream(m_path, std::ios::binary) << bytes; }

    fs::path m_dir;
    std::string m_path;
};

TEST_F(ConfiguracaoArquivo, GeneralSettingsRoundTrip)
{
    // Nothing has been written yet: a file that does not exist loads as empty settings instead of
    // failing.
    const TConfiguracaoGeralZEDA vazia = CarregarConfiguracaoGeral(m_path);
    EXPECT_EQ(vazia.ArquivoFirmware, "");
    EXPECT_TRUE(vazia.Portas.empty());
    EXPECT_TRUE(vazia.Redes.empty());

    TConfiguracaoGeralZEDA config;
    config.ArquivoFirmware = "C:\\fw\\VT-R3 1.00.31.imb";
    config.Portas = {6000, 6001};
    config.Redes = {{"192.168.1.0", "255.255.255.0"}, {"10.0.0.0", "255.0.0.0"}, {"192.168.1.0", "255.255.255.128"}};
    SalvarConfiguracaoGeral(config, m_path);
    // The repeated network keeps its place and the last mask.
    const std::string bytes = "[Config]\r\n"
                              "FirmwareFile=C:\\fw\\VT-R3 1.00.31.imb\r\n"
                              "Ports=6000,6001\r\n"
                              "[Networks]\r\n"
                              "192.168.1.0=255.255.255.128\r\n"
                              "10.0.0.0=255.0.0.0\r\n";
    EXPECT_EQ(read(), bytes);

    const TConfiguracaoGeralZEDA lida = CarregarConfiguracaoGeral(m_path);
    EXPECT_EQ(lida.ArquivoFirmware, config.ArquivoFirmware);
    EXPECT_EQ(lida.Portas, config.Portas);
    EXPECT_EQ(lida.Redes, (TListaConfiguracoesRede{{"192.168.1.0", "255.255.255.128"}, {"10.0.0.0", "255.0.0.0"}}));
    // Saving what was just loaded must give the same bytes, so repeated saves neither grow nor
    // reorder the file.
    SalvarConfiguracaoGeral(lida, m_path);
    EXPECT_EQ(read(), bytes);
}

TEST_F(ConfiguracaoArquivo, SaveKeepsEverythingElseAndDropsBadNetworks)
{
    // Bare \n endings and the spelling "ports = " are chosen so the result shows which lines the
    // save rewrote. Of the networks, the first has host bits set, the second has extra text after
    // a comma that is dropped, and the third has no "=".
    write("[Config]\n"
          "Language=ENU\n"
          "ports = 6000,abc\n"
          "[Networks]\n"
          "192.168.1.5=255.255.255.0\n"
          "192.168.2.0=255.255.255.0,ignored\n"
          "nonsense\n"
          "[Coletores]\n"
          "1:2:3:4=10.0.0.7,\"\",1\n");
    TConfiguracaoGeralZEDA config = CarregarConfiguracaoGeral(m_path);
    EXPECT_EQ(config.Portas, TDynArrayPorts{6000});
    EXPECT_EQ(config.Redes, (TListaConfiguracoesRede{{"192.168.2.0", "255.255.255.0"}}));

    config.ArquivoFirmware = "/srv/fw.bin";
    SalvarConfiguracaoGeral(config, m_path);
    // Untouched lines keep \n and rewritten ones end in \r\n. The ports key stays in its place
    // with its lower-case name, the missing FirmwareFile goes at the end of its section, and the
    // networks section is written anew, which moves it behind [Coletores].
    EXPECT_EQ(read(), "[Config]\n"
                      "Language=ENU\n"
                      "ports=6000\r\n"
                      "FirmwareFile=/srv/fw.bin\r\n"
                      "[Coletores]\n"
                      "1:2:3:4=10.0.0.7,\"\",1\n"
                      "[Networks]\r\n"
                      "192.168.2.0=255.255.255.0\r\n");
}

TEST_F(ConfiguracaoArquivo, DeviceEntriesSaveReplaceAndDelete)
{
    write("[Config]\r\nPorts=\r\n");
    // Port 6000 is written after the address, while 5546 in the next entry is left out and comes
    // back as the default on loading.
    SalvarConfigVTR1({"1:2:3:4", "10.0.0.7", 6000, true, "C:\\Dados\\vt"}, m_path);
    SalvarConfigVTR1({"1:2:3:5", "10.0.0.8", 5546, false, ""}, m_path);
    EXPECT_EQ(read(), "[Config]\r\n"
                      "Ports=\r\n"
                      "[Coletores]\r\n"
                      "1:2:3:4=10.0.0.7:6000,\"C:\\Dados\\vt\",1\r\n"
                      "1:2:3:5=10.0.0.8,\"\",0\r\n");
    EXPECT_EQ(CarregarConfigsVTR1(m_path), (TListaConfigVTR1{{"1:2:3:4", "10.0.0.7", 6000, true, "C:\\Dados\\vt"},
                                                             {"1:2:3:5", "10.0.0.8", 5546, false, ""}}));

    // Saving a serial that is already present replaces its line instead of adding a second one;
    // the ":6000" goes too, since the port is now 5546.
    SalvarConfigVTR1({"1:2:3:4", "10.0.0.9", 5546, false, "/home/t"}, m_path);
    ApagarConfigVTR1("1:2:3:5", m_path);
    // Deleting a serial that is not in the file changes nothing.
    ApagarConfigVTR1("9:9:9:9", m_path);
    EXPECT_EQ(read(), "[Config]\r\n"
                      "Ports=\r\n"
                      "[Coletores]\r\n"
                      "1:2:3:4=10.0.0.9,\"/home/t\",0\r\n");
}

}  // namespace
}  // namespace zeda
