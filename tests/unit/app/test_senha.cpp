#include "app/RegistroDriver.h"

#include "support/Caminhos.h"
#include "support/DataHora.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

namespace zeda {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(std::initializer_list<unsigned char> b)
{
    return std::string(b.begin(), b.end());
}

TEST(Windows1252, ConvertsLatinTextAndTheCodePagesExtraCharacters)
{
    struct Case {
        const char* utf8;
        std::string cp1252;
    };
    const Case cases[] = {
        {"", ""},
        {"senha 123!", "senha 123!"},
        {"ação", bytesOf({'a', 0xE7, 0xE3, 'o'})},
        {"€", bytesOf({0x80})},
        {"œŒ", bytesOf({0x9C, 0x8C})},
        {"Ÿÿ", bytesOf({0x9F, 0xFF})},
        {"“…”", bytesOf({0x93, 0x85, 0x94})},
        {"\xC2\xA0", bytesOf({0xA0})},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        EXPECT_TRUE(Utf8ParaWindows1252(c.utf8, out)) << c.utf8;
        EXPECT_EQ(out, c.cp1252) << c.utf8;
    }
}

// Every byte of the code page, decoded by the C library, converts back to
// itself; the five bytes the code page leaves undefined have no character
// that could reach them.
TEST(Windows1252, AgreesWithTheSystemsCodePageOnEveryHighByte)
{
    iconv_t cd = ::iconv_open("UTF-8", "CP1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int defined = 0;
    for (int b = 0x80; b <= 0xFF; ++b) {
        char in[1] = {static_cast<char>(b)};
        char out[8] = {};
        char* inPtr = in;
        char* outPtr = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) continue;
        ++defined;
        const std::string utf8(out, static_cast<std::size_t>(outPtr - out));
        std::string back;
        EXPECT_TRUE(Utf8ParaWindows1252(utf8, back)) << std::hex << b;
        EXPECT_EQ(back, std::string(1, static_cast<char>(b))) << std::hex << b;
    }
    ::iconv_close(cd);
    EXPECT_EQ(defined, 128 - 5);
}

TEST(Windows1252, RefusesMissingCharactersAndBrokenUtf8)
{
    struct Case {
        std::string utf8;
        std::string recusado;  // empty: not UTF-8
    };
    const Case cases[] = {
        {"senha字", "字"},
        {"a\xC2\x81", "\xC2\x81"},  // a C1 control, not the code page's byte 0x81
        {"Ā", "Ā"},
        {"ok😀", "😀"},
        {"\xC3", ""},              // cut short
        {"\xC0\xAF", ""},          // overlong "/"
        {"\xED\xA0\x80", ""},      // a surrogate
        {"\x80", ""},              // a continuation byte alone
        {"\xF4\x90\x80\x80", ""},  // above U+10FFFF
        {"\xE7", ""},              // Latin-1 bytes are not UTF-8
    };
    for (const Case& c : cases) {
        std::string out;
        std::string recusado = "stale";
        EXPECT_FALSE(Utf8ParaWindows1252(c.utf8, out, &recusado)) << c.utf8;
        EXPECT_EQ(recusado, c.recusado) << c.utf8;
    }
}

TEST(DerivarChaveSenha, HashesTheCodePageBytes)
{
    EXPECT_EQ(DerivarChaveSenha("ação"), DerivarChave(bytesOf({'a', 0xE7, 0xE3, 'o'})));
    EXPECT_NE(DerivarChaveSenha("ação"), DerivarChave("ação"));
    EXPECT_EQ(DerivarChaveSenha("€uro"), DerivarChave(bytesOf({0x80, 'u', 'r', 'o'})));
    EXPECT_EQ(DerivarChaveSenha(""), CHAVE_PADRAO);

    try {
        DerivarChaveSenha("chave字");
        FAIL() << "no exception";
    } catch (const ESenhaInvalida& e) {
        EXPECT_NE(std::string(e.what()).find("\"字\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(DerivarChaveSenha("\xE7"), ESenhaInvalida);
}

TEST(SenhaEquipamento, HoldsTheLastGoodPasswordAndGivesItsKey)
{
    DefinirSenhaEquipamento("ação");
    EXPECT_EQ(SenhaEquipamento(), "ação");
    EXPECT_EQ(ChaveSenhaEquipamento(), DerivarChave(bytesOf({'a', 0xE7, 0xE3, 'o'})));

    EXPECT_THROW(DefinirSenhaEquipamento("字"), ESenhaInvalida);
    EXPECT_EQ(SenhaEquipamento(), "ação");

    DefinirSenhaEquipamento("");
    EXPECT_EQ(SenhaEquipamento(), "");
    EXPECT_EQ(ChaveSenhaEquipamento(), std::nullopt);
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool isStampedLine(const std::string& line, const std::string& message)
{
    // "yyyy-mm-dd hh:mm:ss " then the message
    const std::string pattern = "dddd-dd-dd dd:dd:dd ";
    if (line.size() != pattern.size() + message.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
        if (pattern[i] == 'd' ? !digit : line[i] != pattern[i]) return false;
    }
    return line.substr(pattern.size()) == message;
}

// The driver log takes its file name once per process, on first use; the
// check runs in a fresh process of its own so that no earlier test in the
// same program has fixed the name already. Returns what went wrong, or "".
std::string logDriverEscreveNaPastaDeLogs()
{
    std::string pattern = (fs::temp_directory_path() / "zeda-drvlog-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    fs::create_directories(root / "App" / "bin");
    fs::create_directories(root / "App" / "logs");
    setExecutablePathForTesting((root / "App" / "bin" / "zeda").string());

    const auto dailyName = [&] {
        const DataHora now = DataHoraLocal();
        return NomeArquivoRotacao((root / "App" / "logs" / "ZEDAlog.log").string(), RotacaoDiaria, now.data());
    };
    const std::string before = dailyName();
    RegistrarDriver("-- AlterarIpServidor: OK");
    const std::string expectedName = (root / "App" / "logs" / "ZEDAlog.log").string();
    if (LogDriver().NomeArquivo() != expectedName)
        return "log file " + LogDriver().NomeArquivo() + ", expected " + expectedName;

    // The writer thread appends on its own time; wait for the line.
    std::string text;
    for (int i = 0; i < 500 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = readFile(before);
        if (text.empty()) text = readFile(dailyName());  // midnight passed meanwhile
    }
    setExecutablePathForTesting("");
    fs::remove_all(root);
    if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return "no CR LF line: [" + text + "]";
    if (!isStampedLine(text.substr(0, text.size() - 2), "-- AlterarIpServidor: OK")) return "not stamped: " + text;
    return {};
}

TEST(LogDriver, WritesStampedLinesToTheDailyFileInTheLogsFolder)
{
    // "threadsafe" runs the child as a new execution of this program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string falha = logDriverEscreveNaPastaDeLogs();
            std::fputs(falha.c_str(), stderr);
            std::_Exit(falha.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zeda
