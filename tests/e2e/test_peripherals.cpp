// The peripherals behind a simulated device over a veth link: zeda-cli serial
// bytes reaching the port, card-reader reads and cancels with their keys,
// fields refused before anything leaves, and the PWM test that drives a
// channel's output with the turnstile kept off while a solenoid is tested.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/test_firmware_support.h"

namespace zeda::e2e {
namespace {

// Checks every peripheral command from both ends. A test starts a simulated device described by a
// line of settings, runs zeda-cli against it and checks the exit code and the text, then asks the
// simulator through Show what the device recorded. The simulator's counters run on through a test,
// so a later check also covers the commands before it.
class PeripheralsTest : public FirmwareTest {
protected:
    std::string Show(SimulatedFleet& fleet, const std::string& section)
    {
        return fleet.Control("show " + std::string(kDevice) + " " + section);
    }
};

TEST_F(PeripheralsTest, SerialBytesReachThePortAsWritten)
{
    SimulatedFleet fleet({Format("ip=%s model=VT-R1", {kDevice})}, {}, &m_ns);
    // The hex arguments are joined in order and may mix cases: 4E and 0d0A make the three bytes
    // 4E0D0A.
    CommandResult r = Cli({"serial", kDevice, "3", "4E", "0d0A"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, std::string(kDevice) + ": 3 bytes enviados pela serial 3\n");
    r = Cli({"serial", kDevice, "1", "0F"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Show(fleet, "serial"), "ok received=2 3:3:4E0D0A 1:1:0F");
}

TEST_F(PeripheralsTest, CardReadsAndCancelsReachTheReader)
{
    SimulatedFleet fleet({Format("ip=%s model=ORIM40", {kDevice})}, {}, &m_ns);
    CommandResult r = Cli({"mifare", kDevice, "read", "7", "A0A1A2A3A4A5", "--key-type", "b", "--card", "DEADBEEF"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Show(fleet, "mifare"), "ok received=1 last=2,1,7,0xDEADBEEF,1,A0A1A2A3A4A5");
    r = Cli({"mifare", kDevice, "read", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // Without options the card is sent as 0, the key type as 0 (b gave 1 above) and the key as
    // twelve F digits.
    EXPECT_EQ(Show(fleet, "mifare"), "ok received=2 last=2,1,0,0x00000000,0,FFFFFFFFFFFF");
    r = Cli({"mifare", kDevice, "cancel", "--reader-port", "4"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // The 25 characters end after the third number, so the card and key fields of a cancel are
    // left unchecked.
    EXPECT_EQ(Show(fleet, "mifare").substr(0, 25), "ok received=3 last=4,0,0,");
}

TEST_F(PeripheralsTest, BadFieldsAreRefusedBeforeAnythingIsSent)
{
    SimulatedFleet fleet({Format("ip=%s model=ORIM40", {kDevice})}, {}, &m_ns);
    // Each case pairs a command with a fragment its error text must contain.
    const std::vector<std::pair<std::vector<std::string>, std::string>> casos = {
        {{"mifare", kDevice, "read", "16"}, "bloco inválido: \"16\" (esperado 0..15)"},
        {{"mifare", kDevice, "read", "1", "FF FF  FF FF FF FF"}, "Chave inválida"},
        {{"mifare", kDevice, "read", "1", "FFFFFFFFFFFG"}, "Chave inválida"},
        {{"mifare", kDevice, "cancel", "--card", "XYZ"}, "\"XYZ\""},
        {{"mifare", kDevice, "write", "1"}, "uso: mifare"},
        {{"serial", kDevice, "3", "4E0"}, "\"4E0\""},
        {{"serial", kDevice, "3", "4E00"}, "00"},
        {{"pwm", "test", kDevice, "4"}, "canal PWM inválido"},
    };
    for (const auto& [args, message] : casos) {
        CommandResult r = Cli(args);
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args.back() << ": " << r.out << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
    // One simulator served all the cases, so these zeros show that none of them reached the
    // device.
    EXPECT_EQ(Show(fleet, "mifare"), "ok received=0 last=-");
    EXPECT_EQ(Show(fleet, "serial"), "ok received=0");
}

TEST_F(PeripheralsTest, AnOutputChannelIsDrivenForItsProfilesTime)
{
    // cfg1 holds the same value as in the solenoid test, so the turnstile is on here too and
    // "turnstile_paused" is false because of the channel tested.
    SimulatedFleet fleet({Format("ip=%s model=Helion opt.PWM2=10,20,50,200 cfg1=0x0100", {kDevice})}, {}, &m_ns);
    CommandResult r = Cli({"--format", "json", "pwm", "test", kDevice, "2"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\"output\": 7"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"hundredths\": 225"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"turnstile_paused\": false"), std::string::npos) << r.out;
    EXPECT_NE(Show(fleet, "outputs").find(" d7="), std::string::npos);
}

TEST_F(PeripheralsTest, ASolenoidIsTestedWithTheTurnstileOffAndTurnsItBackOn)
{
    SimulatedFleet fleet({Format("ip=%s model=Helion opt.PWM0=255,128,0,0 cfg1=0x0100", {kDevice})}, {}, &m_ns);
    CommandResult r;
    // The command blocks while the output is driven, so it runs on its own thread and this one
    // watches the device. r belongs to that thread until the join.
    std::thread run([&] { r = Cli({"pwm", "test", kDevice, "0"}); });
    // The test lasts 2 s: the turnstile is seen off meanwhile.
    bool seenOff = false;
    // 100 rounds with 20 ms pauses cover at least the 2 s of the test, and the loop ends at the
    // first sighting.
    for (int i = 0; i < 100 && !seenOff; ++i) {
        // The leading space keeps the search from matching a configuration whose number merely
        // ends in 1, such as 11.
        seenOff = Show(fleet, "configs").find(" 1=0x0000/") != std::string::npos;
        if (!seenOff) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Joined before any assertion, since an early return would destroy a running thread; only now
    // may r be read.
    run.join();
    EXPECT_TRUE(seenOff);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("saída 5 acionada por 200 centésimos (catraca desligada durante o teste e religada)"),
              std::string::npos)
        << r.out;
    // Configuration 1 must be back at the value the device started with, not merely at something
    // other than zero.
    EXPECT_NE(Show(fleet, "configs").find(" 1=0x0100/"), std::string::npos) << Show(fleet, "configs");
    EXPECT_NE(Show(fleet, "outputs").find(" d5="), std::string::npos) << Show(fleet, "outputs");
}

}  // namespace
}  // namespace zeda::e2e
