/*
 * Checks the INI text editor that the configuration files rest on, first in memory and then on
 * disk. The in-memory tests parse a text, read or edit it, and compare the whole result, so that a
 * change to any untouched line shows up. The ArquivoIniFile tests save to a temporary folder and
 * check that a save either replaces the file completely or fails with an error naming the path,
 * with the old content intact and no temporary file left.
 */
#include "app/ArquivoIni.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeda {
namespace {

namespace fs = std::filesystem;

// A file written by the profile functions, with the oddities a hand edit adds.
const std::string kMixed = "; settings\r\n"
                           "[Config]\r\n"
                           "FirmwareFile=C:\\fw\\a.imb\r\n"
                           "  Ports = 6000,6001  \n"
                           "; a comment=not a key\r\n"
                           "\r\n"
                           "[Coletores]\r\n"
                           "1:2:3:4=10.0.0.7,\"\",0";

TEST(ArquivoIni, UnchangedFileIsWrittenBackByteForByte)
{
    // The four texts cover a last line with and without its line end, LF alone, a line before the
    // first section, and an empty file.
    for (const std::string& text : {kMixed, kMixed + "\r\n", std::string("x\n\n[a]\n"), std::string()}) {
        EXPECT_EQ(ArquivoIni::DeTexto(text).Texto(), text);
    }
}

TEST(ArquivoIni, ReadsValuesAsTheProfileFunctionsDo)
{
    // The unpaired quote in Half stays part of the value. NoEquals is a key with an empty value,
    // which differs from a missing key, read as nullopt.
    const ArquivoIni ini = ArquivoIni::DeTexto("[Config]\n"
                                               "Ports = 6000,6001\n"
                                               "; Ports=1\n"
                                               "Quoted=\"C:\\a b\"\n"
                                               "Half=\"C:\\a\n"
                                               "ports=second\n"
                                               "NoEquals\n"
                                               "[Other]\n"
                                               "Ports=9\n");
    struct Case {
        const char* secao;
        const char* chave;
        std::optional<std::string> valor;
    } cases[] = {
        {"Config", "Ports", "6000,6001"},  // blanks around "=", first of two lines
        {"CONFIG", "pORTS", "6000,6001"},  // names compared without case
        {"Config", "Quoted", "C:\\a b"},   // one pair of enclosing quotes dropped
        {"Config", "Half", "\"C:\\a"},       {"Config", "NoEquals", ""},         {"Other", "Ports", "9"},
        {"Config", "Missing", std::nullopt}, {"Missing", "Ports", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.LerValor(c.secao, c.chave), c.valor) << c.secao << "/" << c.chave;

    // Unlike LerValor, the line list keeps enclosing quotes and the second ports line; it still
    // leaves out the comment and the blanks around "=".
    EXPECT_EQ(ini.LinhasSecao("config"), (std::vector<std::string>{"Ports=6000,6001", "Quoted=\"C:\\a b\"",
                                                                   "Half=\"C:\\a", "ports=second", "NoEquals"}));
    EXPECT_TRUE(ini.LinhasSecao("Networks").empty());
}

TEST(ArquivoIni, WritingChangesOnlyWhatItMust)
{
    ArquivoIni ini = ArquivoIni::DeTexto(kMixed);
    // The replaced line loses its indent and trailing blanks, and its LF becomes CR LF.
    ini.EscreverValor("config", "PORTS", "7000");    // replaced in place, the file's spelling kept
    ini.EscreverValor("Config", "NewKey", "a=b");    // after the last non-blank line of the section
    ini.EscreverValor("Coletores", "1:2:3:5", "x");  // the last line gets its line end first
    ini.EscreverValor("Networks", "10.0.0.0", "255.0.0.0");
    EXPECT_EQ(ini.Texto(), "; settings\r\n"
                           "[Config]\r\n"
                           "FirmwareFile=C:\\fw\\a.imb\r\n"
                           "Ports=7000\r\n"
                           "; a comment=not a key\r\n"
                           "NewKey=a=b\r\n"
                           "\r\n"
                           "[Coletores]\r\n"
                           "1:2:3:4=10.0.0.7,\"\",0\r\n"
                           "1:2:3:5=x\r\n"
                           "[Networks]\r\n"
                           "10.0.0.0=255.0.0.0\r\n");

    ArquivoIni vazio;
    // An empty value is written as a key with nothing after "=", and does not delete the key.
    vazio.EscreverValor("Config", "Ports", "");
    EXPECT_EQ(vazio.Texto(), "[Config]\r\nPorts=\r\n");

    // A lone CR at the very end must not glue the new section to the last line.
    ArquivoIni cr = ArquivoIni::DeTexto("[A]\nk=1\r");
    // A CR inside a value does not end the line, so the value reads back whole; compare the CR LF
    // refused in RefusesWhatCouldNotBeReadBack.
    cr.EscreverValor("B", "k", "a\rb");
    EXPECT_EQ(cr.Texto(), "[A]\nk=1\r\n[B]\r\nk=a\rb\r\n");
    EXPECT_EQ(ArquivoIni::DeTexto(cr.Texto()).LerValor("b", "k"), "a\rb");
}

TEST(ArquivoIni, DeletesKeysAndSections)
{
    ArquivoIni ini = ArquivoIni::DeTexto("[A]\r\nk=1\r\nx=2\r\nK=3\r\n[B]\r\nk=4\r\n[a]\r\ny=5\r\n");
    // Both k and K go from the first [A], while the k in [B] stays.
    ini.ApagarChave("a", "k");
    EXPECT_EQ(ini.Texto(), "[A]\r\nx=2\r\n[B]\r\nk=4\r\n[a]\r\ny=5\r\n");
    // Sections whose names differ only in case count as the same one, so [A] and [a] are both
    // removed.
    ini.ApagarSecao("A");
    EXPECT_EQ(ini.Texto(), "[B]\r\nk=4\r\n");
    // Deleting what is not there changes nothing and throws nothing.
    ini.ApagarChave("Missing", "k");
    ini.ApagarSecao("Missing");
    EXPECT_EQ(ini.Texto(), "[B]\r\nk=4\r\n");
}

TEST(ArquivoIni, RefusesWhatCouldNotBeReadBack)
{
    // Each of these would read back as something else: a line break could start a new section,
    // "a=b" would split at its first "=", a leading blank would be trimmed, ";" would make a
    // comment, and "]" would end the section name early.
    ArquivoIni ini;
    EXPECT_THROW(ini.EscreverValor("Config", "Folder", "a\r\n[Evil]"), std::invalid_argument);
    EXPECT_THROW(ini.EscreverValor("Config", "a=b", "1"), std::invalid_argument);
    EXPECT_THROW(ini.EscreverValor("Config", " k", "1"), std::invalid_argument);
    EXPECT_THROW(ini.EscreverValor("Config", ";k", "1"), std::invalid_argument);
    EXPECT_THROW(ini.EscreverValor("Config", "", "1"), std::invalid_argument);
    EXPECT_THROW(ini.EscreverValor("A]B", "k", "1"), std::invalid_argument);
    // The checks come before any change, so not even a [Config] header was added.
    EXPECT_EQ(ini.Texto(), "");
}

class ArquivoIniFile : public ::testing::Test {
protected:
    // This is not a constructor because ASSERT_NE returns from the function on failure, which a
    // constructor does not allow.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zeda-ini-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = (m_dir / "ZEDA.ini").string();
    }
    void TearDown() override
    {
        // The read-only test takes away the folder's write permission, without which its files
        // could not be deleted.
        fs::permissions(m_dir, fs::perms::owner_all);
        fs::remove_all(m_dir);
    }

    std::string read() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& bytes) const { std::ofstream(m_path, std::ios::binary) << bytes; }
    std::size_t filesInFolder() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }
    // A save that must fail; run in a child so it can lose root's rights or
    // lower its file size limit without touching the test process.
    void expectFailedSave(int (*restrict)())
    {
        const std::string path = m_path;
        // The child's exit code tells what happened: 0 is an error naming the path, 1 a save that
        // wrongly succeeded, 2 an error without the path, and 3 a restriction that could not be
        // set up.
        EXPECT_EXIT(
            {
                if (restrict() != 0) std::_Exit(3);
                try {
                    ArquivoIni::DeTexto(std::string(100000, 'x')).Gravar(path);
                } catch (const ErroArquivoIni& e) {
                    std::_Exit(std::string(e.what()).find(path) != std::string::npos ? 0 : 2);
                }
                std::_Exit(1);
            },
            ::testing::ExitedWithCode(0), "");
        // The parent checks the disk after the child has ended, so the calling test must have
        // written kMixed beforehand.
        EXPECT_EQ(read(), kMixed);
        EXPECT_EQ(filesInFolder(), 1u) << "temporary file left behind";
    }

    fs::path m_dir;
    std::string m_path;
};

TEST_F(ArquivoIniFile, MissingFileReadsEmptyAndSavesReplaceTheWholeFile)
{
    EXPECT_EQ(ArquivoIni::Carregar(m_path).Texto(), "");

    write(kMixed);
    ::chmod(m_path.c_str(), 0640);
    ArquivoIni ini = ArquivoIni::Carregar(m_path);
    EXPECT_EQ(ini.Texto(), kMixed);
    ini.EscreverValor("Config", "Ports", "");
    ini.Gravar(m_path);
    EXPECT_EQ(read(), "; settings\r\n"
                      "[Config]\r\n"
                      "FirmwareFile=C:\\fw\\a.imb\r\n"
                      "Ports=\r\n"
                      "; a comment=not a key\r\n"
                      "\r\n"
                      "[Coletores]\r\n"
                      "1:2:3:4=10.0.0.7,\"\",0");
    // The mode set above must survive the save, even though the content is replaced; a newly
    // created file would otherwise get its mode from the umask.
    struct stat st {};
    ASSERT_EQ(::stat(m_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(ArquivoIniFile, ErrorsNameThePath)
{
    fs::create_directory(m_path);  // a folder where the file should be
    try {
        ArquivoIni::Carregar(m_path);
        FAIL() << "no exception";
    } catch (const ErroArquivoIni& e) {
        EXPECT_NE(std::string(e.what()).find(m_path), std::string::npos) << e.what();
    }
    // The save does not create missing folders.
    const std::string inMissingFolder = (m_dir / "nope" / "ZEDA.ini").string();
    EXPECT_THROW(ArquivoIni().Gravar(inMissingFolder), ErroArquivoIni);
}

TEST_F(ArquivoIniFile, SaveIntoReadOnlyFolderFailsAndKeepsTheOldFile)
{
    write(kMixed);
    // Without write permission no new file can be created in the folder. Group and others keep
    // read and search rights because mkdtemp gives access to the owner alone, and a child that
    // gave up root is no longer the owner.
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Root writes into any folder, so the child gives up root first.
    expectFailedSave([] { return ::geteuid() == 0 ? ::setgid(65534) | ::setuid(65534) : 0; });
}

TEST_F(ArquivoIniFile, FailedWriteRemovesTheTemporaryFileAndKeepsTheOldFile)
{
    write(kMixed);
    expectFailedSave([] {
        // By default this signal kills the process when it passes the size limit; ignored, it lets
        // the write fail with an error that the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The 100000 bytes being saved exceed this 1000-byte limit, so a file can be created but
        // not completed.
        const rlimit limit{1000, 1000};
        return ::setrlimit(RLIMIT_FSIZE, &limit);
    });
}

}  // namespace
}  // namespace zeda
