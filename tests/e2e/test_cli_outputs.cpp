// zeda-cli's output and sensor commands against a simulated device over a
// veth link: switching everything off, a pulse train on any output, watching
// the sensors change, and a turnstile released for someone to go through.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/Fleet.h"

namespace zeda::e2e {
namespace {

// Commands go in through Cli() and most effects are read back from the simulator with
// fleet.Control(), so an exit code of 0 alone is rarely the whole check. Each test starts its own
// fleet as a local, which the fixture's m_ns outlives. Simulator state carries from one step to
// the next, so the order of steps within a test matters. The watch test keeps one Process running
// and alternates sensor changes with reads of its lines.
class CliOutputsTest : public ::testing::Test {
protected:
    DeviceNamespace m_ns{"10.250.0.1/16", {"10.250.1.1/16"}};
};

TEST_F(CliOutputsTest, OutputsOffSwitchesOneToEightOffAndClearsTheDisplay)
{
    SimulatedFleet fleet({"ip=10.250.1.1 model=VT-R1"}, {}, &m_ns);
    // Output 3 lies inside the cleared range, 8 is its last one and 12 lies beyond it, so a range
    // too short or too long would show.
    for (const char* relay : {"3", "8", "12"})
        ASSERT_EQ(Cli({"relay", kDevice, relay, "on"}).exitCode, 0);
    ASSERT_EQ(Cli({"message", kDevice, "OLA"}).exitCode, 0);

    CommandResult r = Cli({"outputs", "off", kDevice});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind(std::string(kDevice) + ": ", 0), 0u) << r.out;
    // Output n is bit n of the mask: 3, 8 and 12 make 0x1108, and clearing 1 to 8 leaves 1 << 12 =
    // 0x1000.
    const std::string outputs = fleet.Control(std::string("show ") + kDevice + " outputs");
    // Output 12 is not one of the window's eight and stays on.
    EXPECT_NE(outputs.find("outputs=0x00001000 "), std::string::npos) << outputs;
    for (int d = 1; d <= 8; ++d)
        EXPECT_NE(outputs.find(" d" + std::to_string(d) + "=0,0,0,0"), std::string::npos) << d;
    const std::string messages = fleet.Control(std::string("show ") + kDevice + " messages");
    EXPECT_NE(messages.find("/off"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("/on"), std::string::npos) << messages;
}

TEST_F(CliOutputsTest, PulseSendsTheTrainAsGivenAndReportsRefusals)
{
    SimulatedFleet fleet({"ip=10.250.1.1 model=VT-R3"}, {}, &m_ns);
    struct Caso {
        std::vector<std::string> args;
        // 2 when the arguments themselves are rejected (256, x), 1 when a well-formed request is
        // refused.
        int exitCode;
        const char* shown;  // in "show outputs", or nullptr
    };
    // The four numbers are the starting state, time1, time2 and cycles: 0,5,7,3 mirrors the first
    // case's options, and 1,100,100,1 is what goes out when none is given.
    const Caso casos[] = {
        {{"pulse", kDevice, "12", "--time1", "5", "--time2", "7", "--cycles", "3", "--start-off"}, 0, " d12=0,5,7,3"},
        {{"pulse", kDevice, "2"}, 0, " d2=1,100,100,1"},
        {{"pulse", kDevice, "256"}, 2, nullptr},
        {{"pulse", kDevice, "4", "--time1", "x"}, 2, nullptr},
        {{"pulse", kDevice, "17"}, 1, nullptr},  // the device drives 1..16 only
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args[2]);
        CommandResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.shown) {
            const std::string outputs = fleet.Control(std::string("show ") + kDevice + " outputs");
            EXPECT_NE(outputs.find(c.shown), std::string::npos) << outputs;
        }
    }
}

TEST_F(CliOutputsTest, WatchPrintsALineOnEveryChangeOfTheSensors)
{
    SimulatedFleet fleet({"ip=10.250.1.1 model=TIRSO inputs=0x1"}, {}, &m_ns);
    Process watch({CliPath(), "--format", "json", "sensors", kDevice, "--watch", "--fast", "--count", "3"});
    const auto wait = std::chrono::seconds(10);
    // Wait for the first line before changing a sensor, or the change could already be part of the
    // first reading and the third line would not come.
    auto first = watch.ReadLine(wait);
    ASSERT_TRUE(first) << watch.Stderr();
    EXPECT_EQ(JsonValue(*first, "active_inputs"), "0");
    ASSERT_EQ(fleet.Control(std::string("sensor ") + kDevice + " 4,17 on"), "ok 1");
    auto second = watch.ReadLine(wait);
    ASSERT_TRUE(second);
    EXPECT_EQ(JsonValue(*second, "active_inputs"), "0 4 17");
    ASSERT_EQ(fleet.Control(std::string("sensor ") + kDevice + " 0 toggle"), "ok 1");
    auto third = watch.ReadLine(wait);
    ASSERT_TRUE(third);
    EXPECT_EQ(JsonValue(*third, "active_inputs"), "4 17");
    EXPECT_EQ(watch.Wait(wait), 0);

    // Without a change, a bounded watch prints the first reading only.
    CommandResult quiet = Cli({"sensors", kDevice, "--watch", "--seconds", "1"});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(std::count(quiet.out.begin(), quiet.out.end(), '\n'), 1) << quiet.out;
    // Inputs 4 and 17 are bits 4 and 17: 0x10 + 0x20000 = 0x020010.
    EXPECT_NE(quiet.out.find("020010 [4 17]"), std::string::npos) << quiet.out;
    EXPECT_EQ(Cli({"sensors", kDevice, "--fast"}).exitCode, 2);
}

TEST_F(CliOutputsTest, ReleasedTurnstileCountsThePassageAndResetsOnRequest)
{
    SimulatedFleet fleet({"ip=10.250.1.1 model=VT-R3"}, {}, &m_ns);
    ASSERT_EQ(fleet.Control(std::string("turnstile ") + kDevice + " auto on"), "ok 1");
    ASSERT_EQ(Cli({"relay", kDevice, "6", "pulse", "500"}).exitCode, 0);
    // The simulated passage takes time after the pulse; reading too early could find the counter
    // still at 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));

    // The answer carries the counters from before the reset, hence 1 here and 0 only in the second
    // query.
    CommandResult r = Cli({"--format", "json", "turnstile", kDevice, "--reset", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(JsonValue(r.out, "passages2"), "1") << r.out;
    EXPECT_EQ(JsonValue(r.out, "passages1"), "0");
    // Registered in direction 2, and no longer released: the arm locked again.
    EXPECT_EQ(JsonValue(r.out, "status"), "0004") << r.out;
    r = Cli({"--format", "json", "turnstile", kDevice});
    EXPECT_EQ(JsonValue(r.out, "passages2"), "0") << r.out;
}

}  // namespace
}  // namespace zeda::e2e
