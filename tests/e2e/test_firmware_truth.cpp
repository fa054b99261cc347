// zeda-cli's firmware results against what the simulated device really shows
// afterwards: an image the device could not use leaves its version as it was
// and the run says "unchanged"; a file that cannot go is refused before the
// device is touched; a refusal, a failed transfer or a Ctrl-C gives the device
// back its server (and configurations), or prints the commands that do; and a
// run after one that was killed keeps the good server in the ZEDAcfg file.

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/ArquivoConfigEquipamento.h"
#include "protocol/wire/Codec.h"
#include "tests/e2e/test_firmware_support.h"

namespace zeda::e2e {
namespace {

const char* const kUnchanged = "O firmware não foi alterado: o equipamento continua com a versão 1.00.31.";

bool InBootLoader(SimulatedFleet& fleet)
{
    // The spaces on both sides make this match the whole field and not part of a longer value.
    return fleet.Control(std::string("show ") + kDevice).find(" mode=boot ") != std::string::npos;
}

// The image files of the cases, each made in the test's folder.
enum class Image { OtherModel, RandomBytes, Text, Empty };

// Every kind is written to the same fw.bin, so a second call in one test replaces the first image.
std::string MakeImage(const ScratchFolder& folder, Image kind)
{
    const std::string path = folder.Path("fw.bin");
    switch (kind) {
    case Image::OtherModel:
        // PAXEL is the model of none of the devices in kUnusable, so this image is foreign to each
        // of them.
        MakeFirmware(path, "1.00.45", "PAXEL", 8 * 1024);
        break;
    case Image::RandomBytes: {
        std::string bytes;
        // A fixed nonzero start gives the same 8192 bytes on every run, so a failure can be
        // repeated. From zero, the shifts and XORs below would produce nothing but zeros.
        std::uint32_t x = 0x9E3779B9u;
        for (int i = 0; i < 8 * 1024; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            bytes += static_cast<char>(x & 0xFF);
        }
        std::ofstream(path, std::ios::binary) << bytes;
        break;
    }
    case Image::Text:
        std::ofstream(path, std::ios::binary) << "Notas da versão 1.00.45\nNada de firmware aqui.\n";
        break;
    case Image::Empty:
        // Opening the stream creates or truncates the file, and nothing is written, so it ends up
        // with zero bytes.
        std::ofstream(path, std::ios::binary).flush();
        break;
    }
    return path;
}

struct UnusableCase {
    // Becomes the last part of the test's name, so it must be unique and hold only characters
    // GoogleTest accepts there.
    const char* name;
    const char* model;
    Image image;
    // The TFTP family saves no configurations: its values are given as
    // permanent ones, which the boot loader's restart keeps.
    const char* configs;
};

// GoogleTest finds this by the argument's type and prints the case name in its messages instead of
// the struct's raw bytes.
void PrintTo(const UnusableCase& c, std::ostream* os)
{
    *os << c.name;
}

// FirmwareTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class UnusableImageTest : public FirmwareTest, public ::testing::WithParamInterface<UnusableCase> {};

// Each device takes the file (or refuses it) and comes back with the version
// it had, its server and its configurations: never "updated".
TEST_P(UnusableImageTest, EndsAsUnchangedOrFailedWithTheDeviceAsItWas)
{
    const UnusableCase& c = GetParam();
    const std::string serial = "7:9:0:1";
    SimulatedFleet fleet(
        {Format("ip=%s serial=%s model=%s version=1.00.31 %s %s", {kDevice, serial, c.model, c.configs, kServer})}, {},
        &m_ns);
    ForgetSavedConfiguration(serial);
    const std::string image = MakeImage(m_folder, c.image);
    // Taken from the running fleet before zeda-cli starts, so the comparison at the end is with
    // the device's real state and not with the fleet text above.
    const DeviceSettings before = ReadSettings(fleet);

    CommandResult r =
        Cli({"--format", "json", "firmware", kDevice, "--file", image, "--yes", "--verbose"}, std::chrono::minutes(2));
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_EQ(r.err.find("Atualizado com sucesso"), std::string::npos) << r.err;
    const std::vector<std::string> objects = JsonObjects(r.out);
    // One device gives one result object. The assertion stops the test here, because objects[0]
    // below needs it.
    ASSERT_EQ(objects.size(), 1u) << r.out;
    const std::string& o = objects[0];
    EXPECT_EQ(JsonValue(o, "version_before"), "1.00.31") << o;
    EXPECT_EQ(JsonValue(o, "version_after"), "1.00.31") << o;
    const std::string result = JsonValue(o, "result");
    // The block and upload paths take any bytes; the device alone knows it
    // could not use them. A boot loader that checks refuses at once.
    EXPECT_TRUE(result == "unchanged" || result == "failed") << o;
    // The step tells the two endings apart. "Unchanged" is known only at step 5, after the device
    // is back and its version can be compared; a refused file is reported at step 3, the transfer
    // itself.
    if (result == "unchanged") {
        EXPECT_EQ(JsonValue(o, "message"), kUnchanged) << o;
        EXPECT_EQ(JsonValue(o, "step"), "5") << o;
    } else {
        EXPECT_EQ(JsonValue(o, "step"), "3") << o;
    }
    // An empty list means that no command is left for the user to run, which the checks on the
    // device below must bear out.
    EXPECT_EQ(JsonValue(o, "recovery"), "[]") << o;

    EXPECT_FALSE(InBootLoader(fleet));
    // Read from the simulator again, so the report of zeda-cli is checked against the device and
    // not against itself.
    const DeviceSettings after = ReadSettings(fleet);
    EXPECT_EQ(after.version, "1.00.31");
    EXPECT_EQ(after.server, before.server);
    EXPECT_EQ(after.configs, before.configs);
}

// The configuration values follow the boot loader: the VT-R3 row uses 9/9, the permanent form
// described in UnusableCase, and the other rows use 77/8.
const UnusableCase kUnusable[] = {
    {"OtherModelToTirso", "TIRSO", Image::OtherModel, "cfg3=77/8"},
    {"OtherModelToHelion", "Helion", Image::OtherModel, "cfg3=77/8"},
    {"OtherModelToVtR1", "VT-R1", Image::OtherModel, "cfg3=77/8"},
    {"RandomBytesToVtR1", "VT-R1", Image::RandomBytes, "cfg3=77/8"},
    {"RandomBytesToVtR3", "VT-R3", Image::RandomBytes, "cfg3=9/9"},
    {"TextToOrim40", "ORIM40", Image::Text, "cfg3=77/8"},
};

INSTANTIATE_TEST_SUITE_P(Images, UnusableImageTest, ::testing::ValuesIn(kUnusable),
                         [](const ::testing::TestParamInfo<UnusableCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FirmwareTest, TheSameVersionAgainIsAcceptedOnlyWhenAskedFor)
{
    SimulatedFleet fleet({Format("ip=%s serial=7:9:0:2 model=VT-R1 version=1.00.31 %s", {kDevice, kServer})}, {},
                         &m_ns);
    ForgetSavedConfiguration("7:9:0:2");
    const std::string image = m_folder.Path("fw.bin");
    // The image carries the version the device already has, so the version alone cannot show
    // whether the transfer took place.
    MakeFirmware(image, "1.00.31", "VT-R1", 4 * 1024);

    // Without the option the run still goes through the reset, but ends with 1 and names
    // --allow-same-version on the error output. The second run below differs only by that option
    // and must end with 0.
    CommandResult plain = Cli({"firmware", kDevice, "--file", image, "--yes"}, std::chrono::minutes(2));
    EXPECT_EQ(plain.exitCode, 1) << plain.out << plain.err;
    EXPECT_NE(plain.out.find(kUnchanged), std::string::npos) << plain.out;
    EXPECT_NE(plain.err.find("--allow-same-version"), std::string::npos) << plain.err;
    // Reported once, however the step goes.
    const std::string resetOk = "[4] Resetando o equipamento... ok";
    const auto first = plain.out.find(resetOk);
    // The text must be found before going on: npos + 1 wraps to 0, and the next search would start
    // again from the beginning.
    ASSERT_NE(first, std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find(resetOk, first + 1), std::string::npos) << plain.out;

    CommandResult repair =
        Cli({"firmware", kDevice, "--file", image, "--yes", "--allow-same-version"}, std::chrono::minutes(2));
    EXPECT_EQ(repair.exitCode, 0) << repair.out << repair.err;
    EXPECT_NE(repair.out.find(kUnchanged), std::string::npos) << repair.out;
    // With equal versions, the received bytes are what proves the transfer. The file is cut to its
    // first 4096 bytes, the size asked of MakeFirmware above.
    EXPECT_EQ(ReceivedFirmware(fleet), ReadWholeFile(image).substr(0, 4 * 1024));
}

TEST_F(FirmwareTest, AnEmptyFileIsRefusedBeforeTheDeviceIsTouched)
{
    SimulatedFleet fleet({Format("ip=%s serial=7:9:0:3 model=VT-R1 version=1.00.31 %s", {kDevice, kServer})}, {},
                         &m_ns);
    const std::string image = MakeImage(m_folder, Image::Empty);
    const DeviceSettings before = ReadSettings(fleet);

    CommandResult r = Cli({"firmware", kDevice, "--file", image, "--yes"});
    // Exit status 2 sets this refusal apart from the 1 of a run that went to the device and
    // failed.
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("Arquivo de firmware vazio"), std::string::npos) << r.err;
    // Step lines start with their number in brackets, so without a "[0]" not even the first step
    // was announced.
    EXPECT_EQ(r.out.find("[0]"), std::string::npos) << r.out;
    EXPECT_FALSE(InBootLoader(fleet));
    EXPECT_EQ(ReadSettings(fleet).server, before.server);
}

TEST_F(FirmwareTest, ATftpBootLoaderThatRefusesTheFileGetsTheDeviceBackWithItsServer)
{
    SimulatedFleet fleet({Format("ip=%s serial=7:9:0:4 model=VT-R3 version=1.00.31 cfg3=9/9 %s", {kDevice, kServer})},
                         {}, &m_ns);
    ForgetSavedConfiguration("7:9:0:4");
    const std::string image = m_folder.Path("fw.bin");
    // The image is of the right model and a newer version, so the switch set below is the reason
    // for the refusal.
    MakeFirmware(image, "1.00.45", "VT-R3", 16 * 1024);
    const DeviceSettings before = ReadSettings(fleet);
    // Asserted, because if the simulator did not take this switch the update could succeed and the
    // test would not exercise a refusal.
    ASSERT_EQ(fleet.Control(std::string("tftp ") + kDevice + " fail on").rfind("ok", 0), 0u);

    CommandResult r = Cli({"firmware", kDevice, "--file", image, "--yes"}, std::chrono::minutes(2));
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    // The failure in step 3 must not end the run: steps 4 and 5 still have to follow, since they
    // bring the device back with its server.
    ExpectInOrder(r.out, {"[3] Atualizando firmware... FALHOU: Arquivo de firmware corrompido",
                          "[4] Resetando o equipamento... ok", "[5] Restaurando configurações... ok",
                          "O firmware NÃO FOI atualizado.", "O servidor do equipamento foi restaurado."});
    EXPECT_FALSE(InBootLoader(fleet));
    const DeviceSettings after = ReadSettings(fleet);
    EXPECT_EQ(after.version, "1.00.31");
    EXPECT_EQ(after.server, before.server);
}

// Ctrl-C when a given line shows: the run ends as aborted, prints no success
// after "interrompendo...", and the device is back with its server and
// configurations (or the commands that bring it back are printed).
struct InterruptCase {
    const char* name;
    const char* when;  // the line after which Ctrl-C comes
};

void PrintTo(const InterruptCase& c, std::ostream* os)
{
    *os << c.name;
}

class InterruptTest : public FirmwareTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptTest, CtrlCLeavesTheDeviceWithItsServerOrTheRecoveryCommands)
{
    const InterruptCase& c = GetParam();
    // Slow answers keep the transfer going long enough to interrupt it.
    SimulatedFleet fleet(
        {Format("ip=%s serial=7:9:1:1 model=VT-R1 version=1.00.31 cfg3=77/8 delay=2 %s", {kDevice, kServer})}, {},
        &m_ns);
    ForgetSavedConfiguration("7:9:1:1");
    const std::string image = m_folder.Path("fw.bin");
    MakeFirmware(image, "1.00.43", "VT-R1", 256 * 1024);
    const DeviceSettings before = ReadSettings(fleet);

    // Cli returns only when the command has ended. Here the test needs the lines while they are
    // printed, and the pid to send the signal to.
    Process cli({CliPath(), "firmware", kDevice, "--file", image, "--yes"});
    std::string out;
    bool seen = false;
    while (auto line = cli.ReadLine(std::chrono::seconds(120))) {
        out += *line + "\n";
        // Reading stops at the first matching line, so the signal is sent while that step is still
        // in progress.
        if (line->find(c.when) != std::string::npos) {
            seen = true;
            break;
        }
    }
    ASSERT_TRUE(seen) << out << cli.Stderr();
    kill(cli.Pid(), SIGINT);
    // The rest of the output is collected before waiting, because the checks below look at what
    // was printed after the signal.
    while (auto line = cli.ReadLine(std::chrono::seconds(60)))
        out += *line + "\n";
    // 130 is the shell convention for an end by Ctrl-C: 128 plus 2, the number of SIGINT.
    EXPECT_EQ(cli.Wait(std::chrono::seconds(10)), 130);

    const auto aborting = out.find("interrompendo...");
    ASSERT_NE(aborting, std::string::npos) << out;
    // Earlier steps may rightly have printed "... ok", so only the text from "interrompendo..."
    // onwards is searched for claims of success.
    const std::string after = out.substr(aborting);
    for (const char* claim : {"... ok", "(100%)", "Atualizado com sucesso"})
        EXPECT_EQ(after.find(claim), std::string::npos) << claim << "\n" << out;
    EXPECT_NE(after.find("Atualização interrompida pelo usuário."), std::string::npos) << out;

    // Two endings are accepted: the run restored the device itself, or it printed the commands
    // that do.
    const bool recoveryPrinted = after.find(std::string("zeda-cli bootloader leave ") + kDevice +
                                            " e depois zeda-cli restore " + kDevice) != std::string::npos;
    if (recoveryPrinted) {
        // The printed commands are run in the order they were given, leave and then restore, so
        // the advice itself is tested. The device must then pass the same checks as after a
        // restore by the run.
        ASSERT_EQ(Cli({"bootloader", "leave", kDevice}).exitCode, 0);
        ASSERT_EQ(Cli({"restore", kDevice}).exitCode, 0);
    } else {
        EXPECT_NE(after.find("O servidor do equipamento foi restaurado."), std::string::npos) << out;
    }
    EXPECT_FALSE(InBootLoader(fleet));
    const DeviceSettings now = ReadSettings(fleet);
    EXPECT_EQ(now.server, before.server);
    EXPECT_EQ(now.configs, before.configs);
}

// Each text is the progress line of a step that has begun but not ended, so a change to the
// wording in zeda-cli must be made here too.
const InterruptCase kInterrupts[] = {
    {"DuringTheTransfer", "[3] Atualizando firmware... em andamento"},
    {"DuringTheReset", "[4] Resetando o equipamento... em andamento"},
};

INSTANTIATE_TEST_SUITE_P(Steps, InterruptTest, ::testing::ValuesIn(kInterrupts),
                         [](const ::testing::TestParamInfo<InterruptCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FirmwareTest, ARunAfterOneThatWasKilledKeepsTheGoodServerInTheFile)
{
    const std::string serial = "7:9:2:1";
    SimulatedFleet fleet(
        {Format("ip=%s serial=%s model=VT-R1 version=1.00.31 cfg3=77/8 delay=2 %s", {kDevice, serial, kServer})}, {},
        &m_ns);
    // Called only here and not between the two runs: the second run must find whatever file the
    // killed one left.
    ForgetSavedConfiguration(serial);
    const std::string image = m_folder.Path("fw.bin");
    MakeFirmware(image, "1.00.44", "VT-R1", 64 * 1024);
    const DeviceSettings before = ReadSettings(fleet);

    // Killed outright in the transfer: nothing gave the server back.
    {
        // The inner block ends the first process object before the device is used again.
        Process cli({CliPath(), "firmware", kDevice, "--file", image, "--yes"});
        bool transferring = false;
        while (auto line = cli.ReadLine(std::chrono::seconds(60))) {
            if (line->find("[3] Atualizando firmware... em andamento") != std::string::npos) {
                transferring = true;
                break;
            }
        }
        ASSERT_TRUE(transferring) << cli.Stderr();
        // SIGKILL cannot be caught, so zeda-cli has no chance to tidy up as it does after Ctrl-C.
        kill(cli.Pid(), SIGKILL);
        cli.Wait(std::chrono::seconds(10));
    }
    ASSERT_EQ(Cli({"bootloader", "leave", kDevice}).exitCode, 0);
    // Confirms the starting point of the second run: the device no longer shows its good server. A
    // run that simply saved what the device shows now would overwrite the good entry in the file.
    ASSERT_EQ(ReadSettings(fleet).server.find(kServerShown), std::string::npos) << "the server was not blanked";

    // The delay was there to leave time for the kill, and the second run has to go to its end.
    fleet.Control(std::string("delay ") + kDevice + " 0");
    CommandResult second = Cli({"firmware", kDevice, "--file", image, "--yes"}, std::chrono::minutes(2));
    EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
    const ConteudoConfigEquipamento saved = LerArquivoConfigEquipamento(ConfigFileOfCli(serial));
    // The file holds the address as an Ipv4 value, so the expected text is converted before
    // comparing.
    Ipv4 good = 0;
    ASSERT_TRUE(TextoParaIP("10.250.0.99", good));
    EXPECT_EQ(saved.Dados.IPServidor, good);
    const DeviceSettings after = ReadSettings(fleet);
    // The file and the device are checked separately: the good server must be kept in one and
    // given back to the other.
    EXPECT_EQ(after.server, before.server);
    EXPECT_EQ(after.version, "1.00.44");
}

}  // namespace
}  // namespace zeda::e2e
