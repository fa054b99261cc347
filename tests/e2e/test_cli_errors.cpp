// zeda-cli's failures as a technician reads them, against simulated devices:
// each device error names the address and says what went wrong, numbers a
// device model does not take are refused before anything is sent, discovery
// searches the stored ports and says where it looked, the exit codes, and one
// command's output in both languages.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>

#include "tests/e2e/Fleet.h"

namespace zeda::e2e {
namespace {

// A run in another locale than the tests' Portuguese one.
CommandResult CliWithLang(const std::string& lang, std::vector<std::string> args)
{
    // Going through env changes LANG for the child alone, so the test process and later runs keep
    // their locale. The vector is taken by value, which leaves the caller's arguments untouched.
    args.insert(args.begin(), {"/usr/bin/env", "LANG=" + lang, CliPath()});
    return RunCommand(args);
}

// One row of the table below. The arguments hold only what is particular to the case, because the
// test puts the common options in front of them.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::vector<const char*> texts;  // each must appear on stderr
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase. Without it a failure would print the raw bytes of the row instead of its name.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

// The name becomes part of the test's name, so row names must be unique and use only characters
// GoogleTest accepts there, with no spaces or hyphens.
std::string CaseName(const ::testing::TestParamInfo<ErrorCase>& info)
{
    return info.param.name;
}

class CliErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// 10.250.1.1 an ORIM40, 10.250.1.2 silent, 10.250.1.3 a VT-R1, 10.250.1.4
// protected by a password; 10.250.1.5 listens on port 5600 only.
TEST_P(CliErrorTest, SaysWhatWentWrongWithTheAddress)
{
    const ErrorCase& c = GetParam();
    DeviceNamespace ns("10.250.0.1/16",
                       {"10.250.1.1/16", "10.250.1.2/16", "10.250.1.3/16", "10.250.1.4/16", "10.250.1.5/16"});
    // Configuration 17 of the ORIM40 is seeded with 5 so that the check at the end of the test can
    // tell an untouched value from the 9 one case tries to write.
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:1 model=ORIM40 cfg17=5/5",
                          "ip=10.250.1.2 serial=1:0:0:2 silent=yes", "ip=10.250.1.3 serial=1:0:0:3 model=VT-R1",
                          "ip=10.250.1.4 serial=1:0:0:4 model=TIRSO "
                          "version=1.00.37f1 password=abc"},
                         {}, &ns);
    // The port is an option of a whole fleet, so the device on 5600 needs a second simulator in
    // the same namespace.
    SimulatedFleet otherPort({"ip=10.250.1.5 serial=1:0:0:5 model=VT-R1"}, {"--port", "5600"}, &ns);
    // Stored settings are kept out so that a developer's own ports cannot alter the result, and
    // the short timeout keeps the cases that wait for a silent device quick.
    std::vector<std::string> args = {"--no-settings", "--timeout", "300"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CommandResult r = Cli(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    for (const char* text : c.texts)
        EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
    // The device failures must be worded for the reader, so the bare English word may not leak
    // into the Portuguese message.
    EXPECT_EQ(r.err.find("Timeout"), std::string::npos) << r.err;
    // Nothing the device lacks was written to the others either.
    EXPECT_NE(fleet.Control("show 10.250.1.1 configs").find("17=0x0005/"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliErrorTest,
    ::testing::Values(ErrorCase{"WrongPortOfAFoundDevice",
                                {"info", "10.250.1.3:5600"},
                                1,
                                {"10.250.1.3:5600: não respondeu na porta 5600",
                                 "a descoberta o encontrou na porta 5546", "use 10.250.1.3:5546"}},
                      ErrorCase{
                          "DeviceOnAnotherPortThanAsked",
                          {"info", "10.250.1.5"},
                          1,
                          {"10.250.1.5: não respondeu na porta 5546", "a descoberta também não o encontrou", "--port"}},
                      ErrorCase{"SilentDevice",
                                {"config", "get", "10.250.1.2", "3"},
                                1,
                                {"10.250.1.2: não respondeu na porta 5546", "a descoberta também não o encontrou"}},
                      ErrorCase{"WrongPassword",
                                {"--password", "wrong", "config", "get", "10.250.1.4", "3"},
                                1,
                                {"10.250.1.4: o equipamento recusou a chave da senha de --password (senha errada?)"}},
                      ErrorCase{"MissingPassword",
                                {"config", "get", "10.250.1.4", "3"},
                                1,
                                {"10.250.1.4: o equipamento recusou a chave padrão", "informe-a com --password"}},
                      ErrorCase{"RefusedCommandKeepsTheDevicesText",
                                {"files", "rm", "10.250.1.1", "NoSuchFile"},
                                1,
                                {"10.250.1.1: o equipamento recusou o comando (Command status 1)"}},
                      ErrorCase{"ConfigurationNumberNoModelHas", {"config", "get", "10.250.1.3", "40"}, 2, {"40"}},
                      ErrorCase{"ConfigurationNumberOfLargerModelsOnly",
                                {"config", "set", "10.250.1.1", "10.250.1.3", "17=9"},
                                2,
                                {"10.250.1.3: o VT-R1 tem as configurações 1 a 16; não existe a configuração 17"}},
                      ErrorCase{"OutputNumber", {"relay", "10.250.1.3", "17", "on"}, 2, {"17"}},
                      ErrorCase{"OptionNameTheDeviceDoesNotList",
                                {"option", "set", "10.250.1.3", "Nonsense", "1"},
                                2,
                                {"10.250.1.3: o equipamento não tem a opção \"Nonsense\"", "contrast"}}),
    CaseName);

class CliConsistencyTest : public ::testing::Test {
protected:
    DeviceNamespace m_ns{"10.250.0.1/16", {"10.250.1.1/16", "10.250.1.2/16"}};
    ScratchFolder m_folder;
};

TEST_F(CliConsistencyTest, DiscoverSearchesTheStoredPortsUnlessToldNot)
{
    // The device listens on 5600 alone, so a search limited to the default 5546 cannot find it.
    // Each result below therefore shows which ports were searched.
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:1 model=VT-R1"}, {"--port", "5600"}, &m_ns);
    const std::string settings = m_folder.Path("ZEDA.ini");
    // This writes the port into the scratch settings file, which the later runs read; it has to
    // succeed before they mean anything.
    ASSERT_EQ(Cli({"--settings", settings, "settings", "ports", "5600"}).exitCode, 0);

    // Global options stand anywhere on the line.
    CommandResult stored = Cli({"discover", "--settings", settings, "--format", "json"});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_EQ(JsonValue(stored.out, "port"), "5600") << stored.out;

    // Nothing found: where the search looked.
    CommandResult ignored = Cli({"--settings", settings, "discover", "--no-settings"});
    // An empty search is still a completed one, so it exits with 0. The count goes to stdout and
    // the places searched to stderr.
    EXPECT_EQ(ignored.exitCode, 0) << ignored.err;
    EXPECT_NE(ignored.out.find("0 equipamento(s)"), std::string::npos) << ignored.out;
    for (const char* text :
         {"Adaptadores: ", "10.250.0.1/255.255.0.0", "Redes adicionais: nenhuma", "Portas UDP: 5546"})
        EXPECT_NE(ignored.err.find(text), std::string::npos) << text << "\n" << ignored.err;
    EXPECT_EQ(ignored.err.find("5600"), std::string::npos) << ignored.err;

    // A flag adds to the stored ones.
    CommandResult added = Cli({"--settings", settings, "discover", "--port", "5700"});
    EXPECT_NE(added.out.find("1 equipamento(s)"), std::string::npos) << added.out;
}

TEST_F(CliConsistencyTest, ExitCodes)
{
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:1 model=ORIM40", "ip=10.250.1.2 serial=1:0:0:2 silent=yes"}, {},
                         &m_ns);
    const std::string noConfig = m_folder.Path("other.ini");
    // The three files fail at successive stages of loading: this one has no Configuration section,
    // the next has a value but marks it unused with Use3=0, and the last marks configuration 3
    // without giving its value.
    std::ofstream(noConfig) << "[Other]\nx=1\n";
    const std::string unmarked = m_folder.Path("unmarked.ini");
    std::ofstream(unmarked) << "[Configuration]\nValue3=5\nUse3=0\n";
    const std::string noValue = m_folder.Path("novalue.ini");
    std::ofstream(noValue) << "[Configuration]\nUse3=1\n";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* text;  // on stderr, or on stdout for a success
    };
    // The rows run from success through failures tied to a device to faults in the command line or
    // its files, with codes 0, 1 and 2. The file cases name a reachable device, so its absence
    // cannot be the cause of the failure.
    const std::vector<Case> cases = {
        {{"info", "10.250.1.1"}, 0, "1:0:0:1"},
        {{"config", "get", "--help"}, 0, "config get ADDR"},
        {{"info", "10.250.1.2"}, 1, "10.250.1.2: não respondeu"},
        {{"turnstile", "10.250.1.1"}, 1, "10.250.1.1: o ORIM40 não tem catraca"},
        {{"option", "set", "10.250.1.1", "Contrast", "99"}, 1, "valor usa default"},
        {{"nonsense"}, 2, "nonsense"},
        {{"config", "load", "10.250.1.1", m_folder.Path("missing.ini")}, 2, "missing.ini\" não existe"},
        {{"config", "load", "10.250.1.1", noConfig}, 2, "não é um arquivo de configurações"},
        {{"config", "load", "10.250.1.1", unmarked}, 2, "não marca nenhuma configuração"},
        {{"config", "load", "10.250.1.1", noValue}, 2, "Use3=1 marca a configuração 3, mas Value3 falta"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--no-settings", "--timeout", "300"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CommandResult r = Cli(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.front() << "\n" << r.out << r.err;
        // Results are expected on stdout and complaints on stderr, so a message on the wrong
        // stream fails the test even if its text is right.
        const std::string& where = c.exitCode == 0 ? r.out : r.err;
        EXPECT_NE(where.find(c.text), std::string::npos) << c.text << "\n" << where;
    }

    // Ctrl-C ends a run with 130; the first device reported shows that the
    // monitor is running.
    Process monitor({CliPath(), "--no-settings", "monitor"});
    // Waiting for a line before the signal avoids a race: a SIGINT that arrives before the program
    // handles it would end the process by the signal rather than with an exit code.
    ASSERT_TRUE(monitor.ReadLine(std::chrono::seconds(20)).has_value());
    kill(monitor.Pid(), SIGINT);
    // 130 is the shell convention of 128 plus the signal number, SIGINT being 2.
    EXPECT_EQ(monitor.Wait(std::chrono::seconds(10)), 130);
}

// A path that loses every sealed datagram to the device (nftables in the
// devices' namespace) while clear ones pass: the device answers plain
// requests, so the failure is no key refusal and must not be called one.
TEST_F(CliConsistencyTest, LostSealedDatagramsAreNotCalledAKeyRefusal)
{
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:1 model=VT-R3 version=1.00.37f1"}, {}, &m_ns);
    // The words that run nft inside the namespace are joined into one shell prefix, repeated for
    // each of the three commands because && starts a new one. In the rule, @th,64,16 skips the
    // 8-byte UDP header and takes the next 16 bits. nft reads them in network order, so the bytes
    // 12 00 are written 0x1200; 0x0012 would match nothing. The single quotes keep the shell from
    // ending the command at the semicolons inside the braces.
    std::string nft;
    for (const auto& word : m_ns.Inside({"/usr/sbin/nft"}))
        nft += word + " ";
    // The datagram kind is the first u16, little-endian: 0x0012 is sealed.
    Shell(nft + "add table inet zeda_sealed && " + nft +
          "add chain inet zeda_sealed in '{ type filter hook input priority 0; }' && " + nft +
          "add rule inet zeda_sealed in udp dport 5546 @th,64,16 0x1200 drop");
    CommandResult r = Cli({"--no-settings", "--timeout", "300", "config", "get", "10.250.1.1", "3"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("10.250.1.1: responde a pedidos em claro, mas as respostas cifradas não chegam"),
              std::string::npos)
        << r.err;
    // These words belong to the message for a refused default key, which would send the technician
    // looking for a password when the path is at fault.
    EXPECT_EQ(r.err.find("chave padrão"), std::string::npos) << r.err;
}

TEST_F(CliConsistencyTest, ProgressGoesToStderrOnlyWhenAskedForOutsideATerminal)
{
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:1 model=VT-R3 version=1.00.37f1"}, {}, &m_ns);
    const std::string local = m_folder.Path("data.bin");
    std::ofstream(local, std::ios::binary) << std::string(5000, 'x');
    // The run's output is captured, so stderr is not a terminal and progress stays off without the
    // flag. Even the summary with the byte count goes to stdout, leaving stderr empty.
    CommandResult quiet = Cli({"files", "put", "10.250.1.1", local, "A"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_NE(quiet.out.find("(5000 bytes)"), std::string::npos) << quiet.out;
    EXPECT_EQ(quiet.err, "");
    CommandResult shown = Cli({"files", "put", "10.250.1.1", local, "B", "--progress"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.err.find("  B: 5000/5000 (100%)"), std::string::npos) << shown.err;
    // Progress must stay out of stdout even when asked for, or it would mix with the result that
    // scripts read.
    EXPECT_EQ(shown.out.find("100%"), std::string::npos) << shown.out;
}

TEST_F(CliConsistencyTest, OneCommandInBothLanguages)
{
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:1 model=ORIM40", "ip=10.250.1.2 serial=1:0:0:2 silent=yes"}, {},
                         &m_ns);
    // One row per language, with the texts expected from each command the loop runs. The two rows
    // list the same items in the same order, so a text left untranslated fails in one of them.
    struct Case {
        const char* lang;
        std::vector<const char*> out;
        const char* err;
        std::vector<const char*> help;
        std::vector<const char*> explained;  // a configuration's name and breakdown
        const char* emptyFile;               // a message formatted by the shared layers
    };
    const std::string empty = m_folder.Path("empty.bin");
    // Opening the stream already creates the file; nothing is written, so it stays at zero bytes.
    std::ofstream(empty, std::ios::binary).flush();
    for (const Case& c : {Case{"pt_BR.UTF-8",
                               {"Nº Série:", "Versão:", "Servidor:"},
                               "não respondeu na porta 5546",
                               {"Opções globais", "Comandos:", "lê configurações", "Códigos de saída: 0 concluído"},
                               {"Catraca", "Modo operação", "Sentido 1 liberado"},
                               "Arquivo de firmware vazio: "},
                          Case{"en_US.UTF-8",
                               {"Serial No.:", "Version:", "Server:"},
                               "did not answer on port 5546",
                               {"Global options", "Commands:", "read configurations", "Exit codes: 0 done"},
                               {"Turnstile", "Operating mode", "Direction 1 free"},
                               "Empty firmware file: "}}) {
        // Explaining the value brings in the configuration's name and its parts, texts that a
        // plain read of the number need not show.
        CommandResult explained = CliWithLang(c.lang, {"config", "get", "10.250.1.1", "1", "--explain"});
        ASSERT_EQ(explained.exitCode, 0) << explained.err;
        for (const char* text : c.explained)
            EXPECT_NE(explained.out.find(text), std::string::npos) << c.lang << ": " << text << "\n" << explained.out;
        // The empty file is refused with code 2, and --yes is given up front because no one is
        // there to answer a prompt. The path has to follow the translated text directly.
        CommandResult emptyFirmware = CliWithLang(c.lang, {"firmware", "10.250.1.1", "--file", empty, "--yes"});
        EXPECT_EQ(emptyFirmware.exitCode, 2);
        EXPECT_NE(emptyFirmware.err.find(c.emptyFile + empty), std::string::npos) << emptyFirmware.err;
        CommandResult help = CliWithLang(c.lang, {"--help"});
        EXPECT_EQ(help.exitCode, 0);
        for (const char* text : c.help)
            EXPECT_NE(help.out.find(text), std::string::npos) << c.lang << ": " << text;
        CommandResult ok = CliWithLang(c.lang, {"info", "10.250.1.1"});
        ASSERT_EQ(ok.exitCode, 0) << ok.err;
        for (const char* text : c.out)
            EXPECT_NE(ok.out.find(text), std::string::npos) << c.lang << ": " << text << "\n" << ok.out;
        // Only this run needs the short timeout, since it is the one that waits for the silent
        // device.
        CommandResult failed = CliWithLang(c.lang, {"--no-settings", "--timeout", "300", "info", "10.250.1.2"});
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_NE(failed.err.find(c.err), std::string::npos) << c.lang << "\n" << failed.err;
        CommandResult usage = CliWithLang(c.lang, {"config", "get", "10.250.1.1", "40"});
        EXPECT_EQ(usage.exitCode, 2);
        // Searching backwards from position 0 can match only at the start, so this tests whether
        // the locale begins with pt and picks the expected wording.
        EXPECT_NE(usage.err.find(std::string(c.lang).rfind("pt", 0) == 0 ? "número de configuração inválido"
                                                                         : "invalid configuration number"),
                  std::string::npos)
            << usage.err;
    }
    // JSON keys stay English whatever the language.
    CommandResult json = CliWithLang("pt_BR.UTF-8", {"--format", "json", "info", "10.250.1.1"});
    // The Portuguese locale labels this field Nº Série in the text output, so finding it under
    // serial shows that the key does not follow the label.
    EXPECT_EQ(JsonValue(json.out, "serial"), "1:0:0:1") << json.out;
}

}  // namespace
}  // namespace zeda::e2e
