// zeda-cli's device commands against simulated devices over a veth link:
// configurations (until restart and permanent) under the server takeover,
// several devices with one failing, the configuration file round trip, a
// password-protected device, and a device moved to a new address.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "tests/e2e/Fleet.h"

namespace zeda::e2e {
namespace {

// The same server in two spellings, as the fleet file takes it and as the simulator's "show ...
// net" prints it. Change both together, or the checks that the server came back will fail.
const char* const kServerLine = "server=10.250.0.99 servermac=00:11:22:33:44:55";
const char* const kServerShown = "server0=10.250.0.99/00:11:22:33:44:55";

// Configuration number -> value of a `config get` in JSON.
std::map<int, int> ConfigValues(const std::string& json, const char* key = "value")
{
    std::map<int, int> out;
    // std::stoi throws when the text does not begin with a number, so a null or missing value
    // fails the test instead of passing as 0.
    for (const auto& o : JsonObjects(json))
        out[std::stoi(JsonValue(o, "number"))] = std::stoi(JsonValue(o, key));
    return out;
}

// Without numbers the command reads the whole set, which the round trip below expects to be 16
// entries. The exit code is checked with EXPECT because the ASSERT macros return without a value
// and cannot be used in a function that returns one.
std::map<int, int> ReadConfigs(const std::string& addr, std::vector<std::string> numbers = {})
{
    std::vector<std::string> args = {"--format", "json", "config", "get", addr};
    args.insert(args.end(), numbers.begin(), numbers.end());
    CommandResult r = Cli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return ConfigValues(r.out);
}

// A folder of this test's own: process ids repeat in the private PID
// namespaces the tests run in, and /tmp is shared with concurrent runs.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the six X in place, so the pattern must be a writable string;
        // afterwards it holds the real folder name.
        std::string pattern = "/tmp/zeda-e2e-cli-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    std::string Path(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Opened in binary so that the "\r\n" line ends reach the checks as they are. A file that cannot
// be opened gives an empty text, which then fails the comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliDeviceTest : public ::testing::Test {
protected:
    DeviceNamespace m_ns{"10.250.0.1/16", {"10.250.1.1/16", "10.250.1.2/16", "10.250.1.3/16", "10.250.1.50/16"}};
};

TEST_F(CliDeviceTest, ConfigurationsChangeUntilRestartOrPermanentlyAndTheServerComesBack)
{
    SimulatedFleet fleet(
        {std::string("ip=10.250.1.1 serial=1:0:0:1 model=ORIM40 cfg1=0x0321/0x0321 cfg3=8/8 cfg5=30/30 ") +
         kServerLine},
        {}, &m_ns);
    // "$" marks a hexadecimal value: $0A is 10. Without --permanent both changes last only until
    // the restart below; 77 is echoed with its hexadecimal form, 004D.
    CommandResult set = Cli({"config", "set", "10.250.1.1", "3=77", "5=$0A"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_NE(set.out.find("1:0:0:1: alterou config. 3: valor 77 (004D)"), std::string::npos) << set.out;
    // Configuration 5 now goes from 10 to 12 in both its current and its stored value, while 3
    // keeps a current 77 over a stored 8.
    CommandResult permanent = Cli({"config", "set", "10.250.1.1", "5=12", "--permanent"});
    ASSERT_EQ(permanent.exitCode, 0) << permanent.err;

    CommandResult json = Cli({"--format", "json", "config", "get", "10.250.1.1", "3", "5"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // The same answer is read twice: "value" is what the device uses now, "default" what it
    // returns to after a restart. Only configuration 3 differs between them, 77 against 8.
    EXPECT_EQ(ConfigValues(json.out), (std::map<int, int>{{3, 77}, {5, 12}}));
    EXPECT_EQ(ConfigValues(json.out, "default"), (std::map<int, int>{{3, 8}, {5, 12}}));
    // Every takeover gave the device its former server back.
    EXPECT_NE(fleet.Control("show 10.250.1.1 net").find(kServerShown), std::string::npos);

    CommandResult restart = Cli({"restart", "10.250.1.1"});
    ASSERT_EQ(restart.exitCode, 0) << restart.err;
    // The restart drops the temporary 77 back to 8, and the permanent 12 stays.
    EXPECT_EQ(ReadConfigs("10.250.1.1", {"3", "5"}), (std::map<int, int>{{3, 8}, {5, 12}}));

    // A configuration no model has is refused before anything is written.
    CommandResult partly = Cli({"config", "set", "10.250.1.1", "40=1", "3=9"});
    EXPECT_EQ(partly.exitCode, 2);
    EXPECT_NE(partly.err.find("\"40\""), std::string::npos) << partly.err;
    // 3=9 was valid by itself, so finding 8 still there shows that one bad number stops the whole
    // command, not just its own assignment.
    EXPECT_EQ(ReadConfigs("10.250.1.1", {"3"}), (std::map<int, int>{{3, 8}}));
    EXPECT_NE(fleet.Control("show 10.250.1.1 net").find(kServerShown), std::string::npos);

    // The breakdown of the catalogue.
    CommandResult explain = Cli({"config", "get", "10.250.1.1", "1", "--explain"});
    ASSERT_EQ(explain.exitCode, 0) << explain.err;
    // These lines all come from the cfg1=0x0321 of the fleet line above; changing that value
    // changes the texts expected here. "[x]" marks a flag that is set and "[ ]" one that is not.
    for (const char* line : {"01-Catraca:", "Modo operação: 3 (3-Normal (modo catraca))", "[x] Sentido 1 liberado",
                             "[ ] Sentido 2 liberado", "Desarma reverso: 1 (1-Segundo ponto)"}) {
        EXPECT_NE(explain.out.find(line), std::string::npos) << line << "\n" << explain.out;
    }
}

TEST_F(CliDeviceTest, AFailingDeviceAmongSeveralIsReportedAndTheOthersAreChanged)
{
    // The silent device stands between two that answer, so the change seen on the third proves
    // that the command went on after the failure.
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:1 cfg3=8", "ip=10.250.1.2 serial=1:0:0:2 cfg3=8 silent=yes",
                          "ip=10.250.1.3 serial=1:0:0:3 cfg3=8"},
                         {}, &m_ns);
    CommandResult r = Cli({"--timeout", "300", "config", "set", "10.250.1.1", "10.250.1.2", "10.250.1.3", "3=42"});
    // Exit code 1 reports the partial failure even though two of the three devices were changed.
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("ERRO 10.250.1.2: "), std::string::npos) << r.err;
    EXPECT_EQ(ReadConfigs("10.250.1.1", {"3"}), (std::map<int, int>{{3, 42}}));
    EXPECT_EQ(ReadConfigs("10.250.1.3", {"3"}), (std::map<int, int>{{3, 42}}));

    // The date and the time are separate arguments after the device list. The expected texts stop
    // before the seconds, so a clock that ticks during the command does not fail the test.
    CommandResult clock =
        Cli({"--timeout", "300", "clock", "set", "10.250.1.1", "10.250.1.2", "10.250.1.3", "2031-05-06", "07:08:09"});
    EXPECT_EQ(clock.exitCode, 1);
    EXPECT_NE(clock.err.find("10.250.1.2: "), std::string::npos) << clock.err;
    EXPECT_NE(clock.out.find("10.250.1.1: 2031-05-06 07:08:"), std::string::npos) << clock.out;
    EXPECT_NE(clock.out.find("10.250.1.3: 2031-05-06 07:08:"), std::string::npos) << clock.out;

    // The counterpart of the first command: with the silent device left out the exit code is 0.
    CommandResult all = Cli({"config", "set", "10.250.1.1", "10.250.1.3", "3=43"});
    EXPECT_EQ(all.exitCode, 0) << all.err;
}

TEST_F(CliDeviceTest, ConfigurationFileRoundTrip)
{
    // The file holds decimal values, so 0x0321 must appear as 801 and 0x1205 as 4613. The other
    // two devices start without these settings and are the targets of the two loads.
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:1 cfg1=0x0321 cfg3=11 cfg5=22 cfg16=0x1205",
                          "ip=10.250.1.2 serial=1:0:0:2", "ip=10.250.1.3 serial=1:0:0:3"},
                         {}, &m_ns);
    TempFolder folder;
    const std::string file = folder.Path("cfg.ini");
    CommandResult save = Cli({"config", "save", "10.250.1.1", file});
    ASSERT_EQ(save.exitCode, 0) << save.err;
    const std::string text = ReadFile(file);
    // rfind with position 0 can match only at the start, so this checks that the file begins with
    // this text, not merely that it contains it.
    EXPECT_EQ(text.rfind("[Configuration]\r\nValue1=801\r\nUse1=1\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("\r\nValue16=4613\r\nUse16=1\r\n"), std::string::npos) << text;

    CommandResult load = Cli({"config", "load", "10.250.1.2", file, "--permanent"});
    ASSERT_EQ(load.exitCode, 0) << load.err;
    const std::map<int, int> source = ReadConfigs("10.250.1.1");
    // Checked before the comparison, because two empty maps would also be equal.
    ASSERT_EQ(source.size(), 16u);
    EXPECT_EQ(ReadConfigs("10.250.1.2"), source);

    // Only the numbers named are marked: loading it changes those alone.
    const std::string some = folder.Path("some.ini");
    ASSERT_EQ(Cli({"config", "save", "10.250.1.1", some, "3", "5"}).exitCode, 0);
    // The third device's starting values are not set in the fleet line, so they are read first.
    // The expected map is that reading with only 3 and 5 replaced, by 11 and 22 from the first
    // device.
    const std::map<int, int> before = ReadConfigs("10.250.1.3");
    ASSERT_EQ(Cli({"config", "load", "10.250.1.3", some}).exitCode, 0);
    std::map<int, int> expected = before;
    expected[3] = 11;
    expected[5] = 22;
    EXPECT_EQ(ReadConfigs("10.250.1.3"), expected);

    // A file that cannot be found counts as a bad argument, hence 2 and not 1.
    EXPECT_EQ(Cli({"config", "load", "10.250.1.3", folder.Path("missing.ini")}).exitCode, 2);
}

TEST_F(CliDeviceTest, AProtectedDeviceIsReachedWithItsPassword)
{
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:1 model=TIRSO version=1.00.37f1 cfg3=8"}, {}, &m_ns);
    // The "é" makes the password go beyond ASCII while staying within Latin-1; characters outside
    // Latin-1 are refused, as the usage test at the end shows.
    CommandResult set = Cli({"key", "set", "10.250.1.1", "Sénha-1"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    // The spaces around the text make it match the whole word in the simulator's answer.
    EXPECT_NE(fleet.Control("show 10.250.1.1").find(" key=own "), std::string::npos);

    // With no password given the default key is tried, and the message must say that the device
    // refused it; silence from the device would not be enough to pass.
    CommandResult without = Cli({"--timeout", "300", "config", "get", "10.250.1.1", "3"});
    EXPECT_EQ(without.exitCode, 1);
    EXPECT_NE(without.err.find("10.250.1.1: o equipamento recusou a chave padrão"), std::string::npos) << without.err;

    CommandResult with = Cli({"--password", "Sénha-1", "--format", "json", "config", "get", "10.250.1.1", "3"});
    ASSERT_EQ(with.exitCode, 0) << with.err;
    EXPECT_EQ(ConfigValues(with.out), (std::map<int, int>{{3, 8}}));
    CommandResult wrong = Cli({"--timeout", "300", "--password", "other", "config", "get", "10.250.1.1", "3"});
    EXPECT_EQ(wrong.exitCode, 1);

    // Removing the password needs the current one. Afterwards the device is back on the default
    // key, so ReadConfigs, which passes no password, reaches it again.
    CommandResult clear = Cli({"--password", "Sénha-1", "key", "clear", "10.250.1.1"});
    ASSERT_EQ(clear.exitCode, 0) << clear.err;
    EXPECT_NE(fleet.Control("show 10.250.1.1").find(" key=default "), std::string::npos);
    EXPECT_EQ(ReadConfigs("10.250.1.1", {"3"}), (std::map<int, int>{{3, 8}}));
}

TEST_F(CliDeviceTest, ADeviceGivenANewAddressIsFoundThere)
{
    // The serial number stays the same when the address changes, so the checks below use it to
    // recognise the device.
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:7 model=ORIM40 mask=255.255.0.0"}, {}, &m_ns);
    // The test bed holds the new address already (the device answers from
    // it), so the address-in-use guard must be passed over.
    CommandResult r = Cli({"set-ip", "10.250.1.1", "10.250.1.50/255.255.0.0/#", "--force"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("1:0:0:7: 10.250.1.1 -> 10.250.1.50"), std::string::npos) << r.out;

    // No address is given, so the device has to be found on the network by itself. Exactly one
    // entry means that the old address does not show up as a second device.
    CommandResult found = Cli({"--format", "json", "discover"});
    ASSERT_EQ(found.exitCode, 0) << found.err;
    auto devices = JsonObjects(found.out);
    ASSERT_EQ(devices.size(), 1u) << found.out;
    EXPECT_EQ(JsonValue(devices[0], "serial"), "1:0:0:7");
    EXPECT_EQ(JsonValue(devices[0], "ip"), "10.250.1.50");
    EXPECT_EQ(JsonValue(devices[0], "gateway"), "");

    // Discovery is followed by a direct request, which shows that the new address also works as a
    // target.
    CommandResult info = Cli({"--format", "json", "info", "10.250.1.50"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(JsonValue(info.out, "ip"), "10.250.1.50");
    EXPECT_EQ(JsonValue(info.out, "model_name"), "ORIM40");

    // A mistyped target sends nothing.
    EXPECT_EQ(Cli({"set-ip", "10.250.1.50", "10.250.1.300"}).exitCode, 2);
}

TEST_F(CliDeviceTest, EveryOtherOperationReachesTheDevice)
{
    // 0x12 is 0x10 + 0x02, the two bits that the display steps depend on. The stored Language is
    // "pt", which the option steps compare with the temporary "en".
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:1 model=Helion version=1.00.37f1 status2=0x12 "
                          "server=10.250.0.99 opt.Language=pt"},
                         {}, &m_ns);
    const std::string dev = "10.250.1.1";
    // One row of the table: run the command, look for a text in its output, then ask the simulator
    // what the device holds now. A new command needs just a new row.
    struct Step {
        std::vector<std::string> args;
        std::string out;      // expected in stdout ("" for nothing to check)
        std::string section;  // the simulator's "show DEV SECTION" afterwards
        std::string shown;    // expected in that answer
    };
    // Display kind 3 (status word 2 bits 0x02 and 0x10): the text keeps its accents.
    const std::vector<Step> steps = {
        {{"message", dev, "Olá", "--col", "2", "--line", "3", "--time", "500"}, "", "messages", "2,3=4F6CC3A1/500/on"},
        {{"clear-messages", dev}, "", "messages", "2,3=4F6CC3A1/500/off"},
        {{"relay", dev, "3", "on"}, "", "outputs", "d3=1,0,0,1"},
        {{"relay", dev, "3", "off"}, "", "outputs", "d3=0,0,0,0"},
        {{"relay", dev, "4", "pulse", "250"}, "", "outputs", "d4=1,250,0,1"},
        {{"option", "set", dev, "Language", "en"}, "valor aceito", "options", "Language=en/pt"},
        {{"option", "get", dev, "Language", "--stored"}, "pt", "", ""},
        {{"pwm", "set", dev, "2", "200", "100", "30", "40"}, "", "pwm", "2=200,100,30,40"},
        {{"pwm", "get", dev, "2"}, "2      200     100", "", ""},
        {{"mode", "set", dev, "offline"}, "offline", "status", "mode=offline"},
        {{"mode", "get", dev}, "offline", "", ""},
        {{"server", "set", dev, "10.250.0.7", "00:aa:bb:cc:dd:ee", "--index", "2"},
         "",
         "net",
         "server2=10.250.0.7/00:aa:bb:cc:dd:ee"},
        {{"server", "clear", dev, "--index", "2"}, "", "net", "server2=0.0.0.0/00:00:00:00:00:00"},
        {{"status", dev, "2", "--explain"}, "[x] Display é gráfico", "", ""},
        {{"clock", "set", dev, "2030-01-02T03:04:05"}, "2030-01-02 03:04:0", "clock", "clock=2030-01-02T03:04:0"},
        {{"info", dev}, "Helion", "", ""},
        {{"sensors", dev}, "Entradas", "", ""},
        {{"turnstile", dev, "--reset", "0x1F"}, "Passagens 1", "", ""},
        {{"option", "list", dev}, "Language", "", ""},
    };
    // All rows act on the same device, so their order matters. The message must be shown before it
    // is cleared, relay 3 switched on before off, and the PWM and mode set before they are read.
    // "Language=en/pt" after the option is set explains why reading it with --stored still gives
    // "pt".
    for (const auto& step : steps) {
        std::vector<std::string> args = step.args;
        CommandResult r = Cli(args);
        // ASSERT ends the test at the first command that fails, since later rows would start from
        // a state that was never reached.
        ASSERT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
        // An empty expected text is found in any output, so for such a row this check passes and
        // the simulator's answer decides.
        EXPECT_NE(r.out.find(step.out), std::string::npos) << args[0] << ":\n" << r.out;
        if (step.section.empty()) continue;
        const std::string shown = fleet.Control("show " + dev + " " + step.section);
        EXPECT_NE(shown.find(step.shown), std::string::npos) << args[0] << ": " << shown;
    }
    // A name the device does not list is refused before it is asked for.
    CommandResult unknown = Cli({"option", "get", dev, "NoSuchOption"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("não tem a opção \"NoSuchOption\""), std::string::npos) << unknown.err;
}

// No fixture and no simulator: nothing is there to answer. A command that got as far as the
// network would fail as an unanswered device does, with 1, so the 2 shows that the arguments were
// refused.
TEST(CliDeviceUsage, BadArgumentsExitWithTwoBeforeAnyTraffic)
{
    // Each row breaks one rule: 70000 is above 65535, the most that four hexadecimal digits hold;
    // 2031-02-30 is not in the calendar; the hardware address has three groups of six. Other rows
    // leave out arguments, use unknown words, or give passwords outside Latin-1.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"config", "set", "10.0.0.1", "3=70000"},
                                               {"config", "set", "10.0.0.1"},
                                               {"config"},
                                               {"--password", "Ωmega", "info", "10.0.0.1"},
                                               {"key", "set", "10.0.0.1", "日本"},
                                               {"relay", "10.0.0.1", "5", "blink"},
                                               {"clock", "set", "10.0.0.1", "2031-02-30", "10:00:00"},
                                               {"server", "set", "10.0.0.1", "10.0.0.2", "00:11:22"},
                                               {"mode", "set", "10.0.0.1", "sleep"}}) {
        CommandResult r = Cli(args);
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args[1];
        // The exit code alone is not enough; the user must also be told something on stderr.
        EXPECT_FALSE(r.err.empty());
    }
    // The message names the offending character itself, so it has to reach stderr intact as UTF-8.
    CommandResult password = Cli({"--password", "Ωmega", "info", "10.0.0.1"});
    EXPECT_NE(password.err.find("A senha contém o caractere \"Ω\""), std::string::npos) << password.err;
}

}  // namespace
}  // namespace zeda::e2e
