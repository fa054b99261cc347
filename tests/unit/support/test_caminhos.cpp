/*
 * Checks how file paths are built from the folder of the running program, with an optional config
 * or logs folder beside bin taking precedence. The fixture makes a temporary tree and overrides
 * the executable path for the whole process, so its destructor has to undo that. The tests outside
 * the fixture look at the real executable and at the version string.
 */
#include "support/Caminhos.h"
#include "support/VersaoArquivo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zeda {
namespace {

namespace fs = std::filesystem;

// An application tree App/bin/zeda in a temporary folder; each test adds
// what stands beside bin.
class CaminhosTest : public ::testing::Test {
protected:
    CaminhosTest()
    {
        // Process id and test name together keep runs side by side out of each other's folders.
        m_root = fs::temp_directory_path() / ("zeda-paths-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root / "App" / "bin");
        setExecutablePathForTesting((m_root / "App" / "bin" / "zeda").string());
    }
    ~CaminhosTest() override
    {
        // The override would otherwise reach later tests, among them the one that needs the real
        // executable folder.
        setExecutablePathForTesting("");
        fs::remove_all(m_root);
    }

    std::string app(const std::string& rest) const { return (m_root / "App").string() + "/" + rest; }

    fs::path m_root;
};

TEST_F(CaminhosTest, ExecutableFolder)
{
    EXPECT_EQ(PastaExecutavel(), app("bin/"));
    EXPECT_EQ(CaminhoExecutavel("ZEDA.ENU.lng"), app("bin/ZEDA.ENU.lng"));
}

TEST_F(CaminhosTest, SiblingFolderOnlyWhenItIsADirectory)
{
    EXPECT_EQ(CaminhoConfig("ZEDA.ini"), app("bin/ZEDA.ini"));
    EXPECT_EQ(CaminhoLogs("ZEDAlog.log"), app("bin/ZEDAlog.log"));

    std::ofstream(m_root / "App" / "config") << "not a folder";
    fs::create_directory(m_root / "App" / "logs");
    // The plain file named config is passed over, while logs, a real folder, is used at once.
    EXPECT_EQ(CaminhoConfig("ZEDA.ini"), app("bin/ZEDA.ini"));
    EXPECT_EQ(CaminhoLogs("ZEDAlog.log"), app("logs/ZEDAlog.log"));

    fs::remove(m_root / "App" / "config");
    fs::create_directory(m_root / "App" / "config");
    EXPECT_EQ(CaminhoConfig("ZEDA.ini"), app("config/ZEDA.ini"));
    EXPECT_FALSE(fs::exists(m_root / "App" / "config" / "ZEDA.ini"));  // only the path is built
}

TEST_F(CaminhosTest, PathWithoutFolderMeansTheCurrentDirectory)
{
    setExecutablePathForTesting("zeda");
    std::string cwd = fs::current_path().string();
    // In the root folder the path already ends in a slash, and a second one would break the
    // comparison.
    if (cwd.back() != '/') cwd += '/';
    EXPECT_EQ(PastaExecutavel(), cwd);
}

TEST(Caminhos, RealExecutableFolderHoldsThisTestProgram)
{
    const std::string folder = PastaExecutavel();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    // Holds only while the test program is built under this name.
    EXPECT_TRUE(fs::is_regular_file(folder + "unit_support")) << folder;
}

TEST(VersaoArquivo, FourDottedNumbers)
{
    // Four non-empty runs of digits separated by single dots.
    const std::string versao = VersaoArquivo();
    int dots = 0;
    bool digitBefore = false;
    bool wellFormed = !versao.empty();
    for (char c : versao) {
        // A dot needs a digit right before it, so "1..2" fails at the second dot. "1.2.3." has
        // three dots but ends with digitBefore false, and fails below.
        if (c == '.') {
            wellFormed = wellFormed && digitBefore;
            digitBefore = false;
            ++dots;
        } else {
            wellFormed = wellFormed && c >= '0' && c <= '9';
            digitBefore = true;
        }
    }
    EXPECT_TRUE(wellFormed && digitBefore && dots == 3) << versao;
}

}  // namespace
}  // namespace zeda
