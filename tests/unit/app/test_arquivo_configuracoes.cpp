/*
 * Checks how a numbered list of configurations, each an optional value and a use mark, is saved to
 * and loaded from the [Configuration] section. The tests write a new file, save over one with
 * foreign lines, read a hand-written one and ask for one that does not exist. The rule they share
 * is that a row without a number has no Value key, while its Use key is still written.
 */
#include "app/ArquivoConfiguracoes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace zeda {
namespace {

namespace fs = std::filesystem;

class ArquivoConfiguracoesTest : public ::testing::Test {
protected:
    ArquivoConfiguracoesTest()
    {
        std::string pattern = (fs::temp_directory_path() / "zeda-cfgs-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
    }
    ~ArquivoConfiguracoesTest() override { fs::remove_all(m_folder); }

    std::string path(const char* name) const { return (m_folder / name).string(); }
    static std::string readFile(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void writeFile(const std::string& file, const std::string& text)
    {
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path m_folder;
};

TEST_F(ArquivoConfiguracoesTest, NewFileHoldsUseForEveryRowAndValueOnlyWhereThereIsOne)
{
    // Rows count from 0 and keys from 1, so c[0] is Value1 and c[15] is Value16; 0x0321 is written
    // in decimal as 801. Row 1 shows that a value of 0 is a number and gets its line.
    ConfiguracoesArquivo c;
    c[0] = {0x0321, true};
    c[1] = {0, false};
    c[2] = {std::nullopt, true};  // marked, but its edit held no number
    c[15] = {65535, true};
    const std::string file = path("cfg.ini");
    SalvarArquivoConfiguracoes(file, c);

    std::string expected = "[Configuration]\r\nValue1=801\r\nUse1=1\r\nValue2=0\r\nUse2=0\r\nUse3=1\r\n";
    for (int n = 4; n <= 15; ++n)
        expected += "Use" + std::to_string(n) + "=0\r\n";
    expected += "Value16=65535\r\nUse16=1\r\n";
    EXPECT_EQ(readFile(file), expected);
    EXPECT_EQ(CarregarArquivoConfiguracoes(file), c);
}

TEST_F(ArquivoConfiguracoesTest, SavingOverAnExistingFileKeepsItsOtherLinesAndDropsStaleValues)
{
    const std::string file = path("cfg.ini");
    writeFile(file, "; technician's notes\n[Other]\nKey=x\n[Configuration]\nValue3=7\nUse3=1\n");
    ConfiguracoesArquivo c;  // row 3 no longer holds a number
    c[0] = {5, true};
    SalvarArquivoConfiguracoes(file, c);

    // Given position 0, rfind can match only at the very start, so the check below compares a
    // prefix. Use3 changes where it stands, and the new keys follow it.
    const std::string text = readFile(file);
    // Lines the program writes end in CR LF; the others keep their own ends.
    EXPECT_EQ(text.rfind("; technician's notes\n[Other]\nKey=x\n[Configuration]\nUse3=0\r\nValue1=5\r\nUse1=1\r\n", 0),
              0u)
        << text;
    EXPECT_EQ(text.find("Value3"), std::string::npos) << text;
    ConfiguracoesArquivo back = CarregarArquivoConfiguracoes(file);
    EXPECT_EQ(back, c);
}

TEST_F(ArquivoConfiguracoesTest, ReadingTakesTheWindowsDefaults)
{
    // A hand-written file: LF line ends, a "$" hexadecimal value, -1 and a
    // text that is no number standing for an absent value, missing keys.
    const std::string file = path("hand.ini");
    // Names match in any letter case, and $0F00 is 3840. Use5=2 counts as marked, while row 6 has
    // a value but no Use key and so is unmarked.
    writeFile(file, "[configuration]\nvalue1=$0F00\nUse1=1\nValue2=-1\nUse2=1\nValue5=abc\nUse5=2\nValue6=40000\n");
    ConfiguracoesArquivo c = CarregarArquivoConfiguracoes(file);
    EXPECT_EQ(c[0], (ConfiguracaoArquivo{0x0F00, true}));
    EXPECT_EQ(c[1], (ConfiguracaoArquivo{std::nullopt, true}));
    EXPECT_EQ(c[4], (ConfiguracaoArquivo{std::nullopt, true}));
    EXPECT_EQ(c[5], (ConfiguracaoArquivo{40000, false}));
    EXPECT_EQ(c[6], ConfiguracaoArquivo{});
}

TEST_F(ArquivoConfiguracoesTest, LoadingAMissingFileFailsWithItsName)
{
    const std::string file = path("none.ini");
    try {
        CarregarArquivoConfiguracoes(file);
        FAIL() << "no exception";
    } catch (const ErroArquivoIni& e) {
        EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
    // A failed load must not leave an empty file behind.
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace zeda
