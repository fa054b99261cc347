/*
 * Checks that a device's network data and configuration values survive a trip through an INI file,
 * and what the reader makes of files with gaps, bad texts or no content. The example exists twice,
 * as the file's exact text and as in-memory data, so one test can compare the writer with the text
 * and the reader with the data. The tests that touch the disk work in a temporary folder of their
 * own, while the reader's rules are checked on INI text held in memory.
 */
#include "app/ArquivoConfigEquipamento.h"

#include "support/Caminhos.h"
#include "tests/unit/protocol/Ambiente.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace zeda {
namespace {

using teste::IP;

namespace fs = std::filesystem;

// Must say the same as exampleData() and kExampleConfigs, so change the three together. Line ends
// are CR LF and the MACs are in lower-case hex, because the writer is compared byte for byte.
const std::string kExample = "[IPData]\r\n"
                             "DeviceIP=192.168.0.50\r\n"
                             "DeviceMAC=00:0a:0b:0c:0d:0e\r\n"
                             "DeviceMask=255.255.255.0\r\n"
                             "ServerIP=192.168.0.10\r\n"
                             "ServerMAC=00:11:22:33:44:55\r\n"
                             "[Devices]\r\n"
                             "Value1=12\r\n"
                             "Default1=12\r\n"
                             "Value2=300\r\n"
                             "Default2=100\r\n";

// The [IPData] section of kExample in memory.
DadosIP exampleData()
{
    DadosIP d;
    d.IP = IP("192.168.0.50");
    d.MAC = {0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E};
    d.Mascara = IP("255.255.255.0");
    d.IPServidor = IP("192.168.0.10");
    d.MACServidor = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    return d;
}

// Each pair is {value, default}, and the position plus one is the number in the key: {300, 100} is
// Value2=300 and Default2=100.
const std::vector<ConfiguracaoSalva> kExampleConfigs = {{12, 12}, {300, 100}};

// Gives each test its own folder, so files left by one cannot be read by another.
class ArquivoCfgTest : public ::testing::Test {
protected:
    ArquivoCfgTest()
    {
        // mkdtemp writes the generated name over the X's, so the pattern has to be a modifiable
        // string.
        std::string pattern = (fs::temp_directory_path() / "zeda-cfg-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
    }
    ~ArquivoCfgTest() override
    {
        // The executable path outlives the fixture. It is reset here so that later tests do not
        // resolve paths under a folder that is about to be removed.
        setExecutablePathForTesting("");
        fs::remove_all(m_folder);
    }

    std::string path(const char* name) const { return (m_folder / name).string(); }

    // Binary mode keeps the CR LF pairs as they are stored. A file that cannot be opened reads as
    // an empty string.
    static std::string readFile(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void writeFile(const std::string& file, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the function returns.
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path m_folder;
};

TEST_F(ArquivoCfgTest, NewFileIsWrittenByteForByteAndReadsBack)
{
    const std::string file = path("ZEDAcfg-1-2345-6789-7.INI");
    // The file does not exist yet, so the section order and key order seen below are the writer's
    // own.
    GravarArquivoConfigEquipamento(file, exampleData(), kExampleConfigs);
    EXPECT_EQ(readFile(file), kExample);

    const ConteudoConfigEquipamento lido = LerArquivoConfigEquipamento(file);
    EXPECT_EQ(lido.Dados, exampleData());
    EXPECT_EQ(lido.Configuracoes, kExampleConfigs);
}

TEST_F(ArquivoCfgTest, SavingAgainReplacesTheDevicesSectionAndKeepsTheRest)
{
    const std::string file = path("cfg.INI");
    writeFile(file, "; kept\r\n"
                    "[Devices]\r\n"
                    "Value1=1\r\nDefault1=1\r\nValue2=2\r\nDefault2=2\r\nValue3=3\r\nDefault3=3\r\n"
                    "[IPData]\r\n"
                    "DeviceIP=10.0.0.1\r\n"
                    "Other=x\r\n"
                    "[Notes]\r\n"
                    "a=b\r\n");
    // One configuration replaces three, so Value2 and Value3 of the old file have to disappear and
    // not merely be left unchanged.
    const ConfiguracaoSalva one[] = {{7, 8}};
    GravarArquivoConfigEquipamento(file, exampleData(), one);
    // The two sections are treated differently. [IPData] is updated in place: DeviceIP keeps its
    // line, the unknown Other=x stays, and the missing keys follow it. [Devices] is dropped and
    // written anew, which moves it to the end of the file.
    EXPECT_EQ(readFile(file), "; kept\r\n"
                              "[IPData]\r\n"
                              "DeviceIP=192.168.0.50\r\n"
                              "Other=x\r\n"
                              "DeviceMAC=00:0a:0b:0c:0d:0e\r\n"
                              "DeviceMask=255.255.255.0\r\n"
                              "ServerIP=192.168.0.10\r\n"
                              "ServerMAC=00:11:22:33:44:55\r\n"
                              "[Notes]\r\n"
                              "a=b\r\n"
                              "[Devices]\r\n"
                              "Value1=7\r\n"
                              "Default1=8\r\n");

    // The network-only save of the file-transfer models leaves no Devices section.
    GravarArquivoConfigEquipamento(file, exampleData(), {});
    const std::string text = readFile(file);
    EXPECT_EQ(text.find("[Devices]"), std::string::npos) << text;
    EXPECT_TRUE(LerArquivoConfigEquipamento(file).Configuracoes.empty());
}

TEST(ConfigEquipamento, ReadsConfigurationsUpToTheFirstGap)
{
    const ArquivoIni ini = ArquivoIni::DeTexto("[Devices]\n"
                                               "Value1=5\nDefault1=6\n"
                                               "Value2=$10\n"  // no Default2
                                               "Value4=9\nDefault4=9\n");
    // "$10" is hexadecimal, hence 16. The missing Default2 counts as 0 and does not end the list;
    // the missing Value3 does, so Value4 is not reached.
    const std::vector<ConfiguracaoSalva> expected = {{5, 6}, {16, 0}};
    EXPECT_EQ(LerConfigEquipamento(ini).Configuracoes, expected);
}

TEST(ConfigEquipamento, BadTextsReadAsZero)
{
    const ArquivoIni ini = ArquivoIni::DeTexto("[IPData]\n"
                                               "DeviceIP=192.168.0\n"
                                               "DeviceMAC=00-0A-0B\n"
                                               "DeviceMask=\n"
                                               "ServerIP=nada\n"
                                               "[Devices]\n"
                                               "Value1=70000\nDefault1=-1\n"
                                               "Value2=\nDefault2=abc\n"
                                               "Value3= 65535 \nDefault3=0\n");
    const ConteudoConfigEquipamento lido = LerConfigEquipamento(ini);
    DadosIP expected;
    // The MAC keeps the bytes that could be read, with dashes accepted as separators, and fills
    // the rest with zeros. An IP with only three octets is dropped as a whole.
    expected.MAC = {0x00, 0x0A, 0x0B, 0, 0, 0};
    EXPECT_EQ(lido.Dados, expected);
    // Out-of-range numbers become 0 and are not cut to 16 bits, which would give 4464 for 70000
    // and 65535 for -1. A key that is present but empty still counts, so the list goes on to
    // Value3, whose surrounding blanks are ignored.
    const std::vector<ConfiguracaoSalva> configs = {{0, 0}, {0, 0}, {65535, 0}};
    EXPECT_EQ(lido.Configuracoes, configs);
}

TEST_F(ArquivoCfgTest, MissingFileReadsEmptyAndUnreadableFileThrows)
{
    const ConteudoConfigEquipamento lido = LerArquivoConfigEquipamento(path("nao-existe.INI"));
    EXPECT_EQ(lido.Dados, DadosIP{});
    EXPECT_TRUE(lido.Configuracoes.empty());

    // A directory stands for a path that exists but cannot be read as a file. Unlike an absent
    // file, that must not pass for an empty configuration.
    fs::create_directory(m_folder / "pasta.INI");
    EXPECT_THROW(LerArquivoConfigEquipamento(path("pasta.INI")), ErroArquivoIni);
}

TEST_F(ArquivoCfgTest, FileNameComesFromTheSerialInTheConfigFolder)
{
    EXPECT_EQ(NomeArquivoConfigEquipamento("1:2345:6789:7"), "ZEDAcfg-1-2345-6789-7.INI");
    fs::create_directories(m_folder / "App" / "bin");
    fs::create_directories(m_folder / "App" / "config");
    // No file is created at this path: the config folder is derived from the path's text, as the
    // sibling of "bin".
    setExecutablePathForTesting((m_folder / "App" / "bin" / "zeda").string());
    EXPECT_EQ(fs::path(CaminhoArquivoConfigEquipamento("1:2:3:4")),
              m_folder / "App" / "config" / "ZEDAcfg-1-2-3-4.INI");
}

}  // namespace
}  // namespace zeda
