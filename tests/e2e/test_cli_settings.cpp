// zeda-cli's settings commands on a settings file of the test's own: the
// file the windows read, written with their checks and messages.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/e2e/Fleet.h"

namespace zeda::e2e {
namespace {

// Runs the settings commands through the real executable and judges them by exit code, messages
// and the exact bytes left in the settings file. Every test starts with a new, empty folder: Write
// lays down the starting text, Settings runs one command on that file, and Text reads the result
// back. Commands share state only through the file, so their order within a test matters.
class CliSettingsTest : public ::testing::Test {
protected:
    // A folder of this test's own: process ids repeat in the private PID
    // namespaces the tests run in, and /tmp is shared with concurrent runs.
    CliSettingsTest()
    {
        // mkdtemp overwrites the six X characters in place, so the buffer must be writable and
        // holds the real folder name only after the call. If this throws, the destructor does not
        // run, so remove_all never sees an unset folder.
        std::string pattern = "/tmp/zeda-e2e-settings-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_folder = pattern;
        m_file = m_folder + "/ZEDA.ini";
    }
    ~CliSettingsTest() override { std::filesystem::remove_all(m_folder); }

    CommandResult Settings(std::vector<std::string> args)
    {
        args.insert(args.begin(), {CliPath(), "--settings", m_file, "settings"});
        return RunCommand(args);
    }
    std::string Text() const
    {
        // Binary mode keeps each CR LF as it is; a file that does not exist reads as empty text.
        std::ifstream in(m_file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is written out before a command runs.
    void Write(const std::string& text) const { std::ofstream(m_file, std::ios::binary) << text; }

    std::string m_folder;
    std::string m_file;
};

TEST_F(CliSettingsTest, ChangesAreWrittenAsTheWindowsWriteThemAndOtherLinesSurvive)
{
    // There is no Ports key and no device or network section yet, so the commands have to create
    // them around the lines that must survive.
    Write("; kept\r\n[Config]\r\nFirmwareFile=C:\\fw\\vt.bin\r\n[Other]\r\nx=1\r\n");
    ASSERT_EQ(Settings({"ports", "6000,6001"}).exitCode, 0);
    ASSERT_EQ(Settings({"networks", "add", "10.1.2.0/24"}).exitCode, 0);
    ASSERT_EQ(Settings({"networks", "add", "172.16.0.0/255.240.0.0"}).exitCode, 0);
    ASSERT_EQ(Settings({"add-device", "10.0.0.7:6000", "0001-0002-0003-0004"}).exitCode, 0);
    ASSERT_EQ(Settings({"add-device", "10.0.0.8", "5:6:7:8"}).exitCode, 0);

    // Comparing the whole text pins the places too: Ports goes at the end of [Config], not of the
    // file, and new sections follow in the order of first use. The prefix /24 is stored as
    // 255.255.255.0.
    EXPECT_EQ(Text(), "; kept\r\n[Config]\r\nFirmwareFile=C:\\fw\\vt.bin\r\nPorts=6000,6001\r\n[Other]\r\nx=1\r\n"
                      "[Networks]\r\n10.1.2.0=255.255.255.0\r\n172.16.0.0=255.240.0.0\r\n"
                      "[Coletores]\r\n1:2:3:4=10.0.0.7:6000,\"\",1\r\n5:6:7:8=10.0.0.8,\"\",1\r\n");

    CommandResult show = RunCommand({CliPath(), "--settings", m_file, "--format", "json", "settings", "show"});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    EXPECT_EQ(JsonValue(show.out, "ports"), "6000,6001");
    EXPECT_EQ(JsonValue(show.out, "firmware_file"), "C:\\fw\\vt.bin");
    EXPECT_NE(show.out.find("{\"serial\": \"1:2:3:4\", \"ip\": \"10.0.0.7\", \"port\": 6000, \"direct\": true"),
              std::string::npos)
        << show.out;

    // Removed by the dashed form although the file holds 1:2:3:4; the second removal, in the colon
    // form, then finds nothing and exits with 1.
    ASSERT_EQ(Settings({"remove-device", "0001-0002-0003-0004"}).exitCode, 0);
    EXPECT_EQ(Text().find("1:2:3:4="), std::string::npos) << Text();
    EXPECT_EQ(Settings({"remove-device", "1:2:3:4"}).exitCode, 1);
    // An empty list keeps the key with an empty value; the line ends in the search prove that
    // nothing follows the equals sign.
    ASSERT_EQ(Settings({"ports", ""}).exitCode, 0);
    EXPECT_NE(Text().find("\r\nPorts=\r\n"), std::string::npos) << Text();
}

TEST_F(CliSettingsTest, RefusedInputGivesTheDialogsMessagesAndLeavesTheFileAlone)
{
    Write("[Config]\r\nPorts=7000\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"ports", "6000,5546"}, "Portas inválidas na lista."},
        {{"ports", "6000,x"}, "Portas inválidas na lista."},
        {{"networks", "add", "10.1.2.0/255.255.0.0"}, "Combinação inválida de IP/máscara."},
        {{"networks", "add", "10.1.2/24"}, "Endereço de rede inválido."},
        {{"networks", "add", "10.1.0.0/255.255.256.0"}, "Máscara de rede inválida."},
        {{"add-device", "10.0.0.300", "1:2:3:4"}, "Informe um IP válido."},
        {{"add-device", "10.0.0.3", "1:2:3:70000"}, "Informe um número de série válido."},
        {{"add-device", "10.0.0.3:70000", "1:2:3:4"}, "Informe uma porta válida (inteiro entre 0 e 65535)"},
    };
    for (const auto& c : cases) {
        CommandResult r = Settings(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // All cases share one file, so this single check covers every refusal above.
    EXPECT_EQ(Text(), "[Config]\r\nPorts=7000\r\n");
}

}  // namespace
}  // namespace zeda::e2e
