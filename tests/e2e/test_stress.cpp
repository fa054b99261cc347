// zeda-cli stress against three simulated devices over a veth link: one
// falls silent mid-run and counts failures while the others go on, Ctrl-C
// ends every worker and the answering devices are switched off; a timed run
// on a device that never answers fails; bad options are usage errors.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include "tests/e2e/Fleet.h"

namespace zeda::e2e {
namespace {

// These addresses must stay equal to those in m_ns and in the "ip=" entries of both fleets. In
// both tests kB is the device that stops answering or never answers.
const char* const kA = "10.250.1.1";
const char* const kB = "10.250.1.2";
const char* const kC = "10.250.1.3";

// The number after "key=" in a control answer (-1 when absent).
long long Counter(const std::string& line, const std::string& key)
{
    // The leading space keeps a key from matching the tail of a longer one. In " answered=57" the
    // offset is 8 + 2, past the space and the "=", and stoll stops at the first character after
    // the digits.
    const auto at = line.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + key.size() + 2));
}

// An answer without the counter gives -1, which simply fails the "> 50" test, so WaitFor keeps
// polling.
long long Answered(SimulatedFleet& fleet, const std::string& device)
{
    return Counter(fleet.Control("show " + device), "answered");
}

// Waits until `ready` holds; false after a minute.
bool WaitFor(const std::function<bool()>& ready)
{
    // The condition is tried before the clock is looked at, so one that already holds returns at
    // once.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

class StressTest : public ::testing::Test {
protected:
    // Built anew for each test and declared in the fixture so that it outlives the fleet, a local
    // of the test body that holds its address.
    DeviceNamespace m_ns{"10.250.0.1/16", {"10.250.1.1/16", "10.250.1.2/16", "10.250.1.3/16"}};
};

TEST_F(StressTest, ASilencedDeviceCountsFailuresWhileTheOthersGoOnAndCtrlCEndsEveryWorker)
{
    SimulatedFleet fleet({"ip=10.250.1.1 model=Helion", "ip=10.250.1.2 model=ORIM40", "ip=10.250.1.3 model=VT-R3"}, {},
                         &m_ns);
    // No --seconds here: the run goes on until the SIGINT below.
    Process cli({CliPath(), "--format", "json", "stress", kA, kB, kC});
    // Each device must have answered before kB is silenced, or the later check for a nonzero "ok"
    // on kB would have nothing to count.
    ASSERT_TRUE(
        WaitFor([&] { return Answered(fleet, kA) > 50 && Answered(fleet, kB) > 50 && Answered(fleet, kC) > 50; }));
    ASSERT_EQ(fleet.Control(std::string("silent ") + kB + " on"), "ok 1");
    // Taken after kB went silent, so growth beyond these values shows that its waiting workers do
    // not hold the others back.
    const long long a = Answered(fleet, kA);
    const long long c = Answered(fleet, kC);
    // Long enough for the silenced device to run out of a few schedules.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    EXPECT_GT(Answered(fleet, kA), a + 50);
    EXPECT_GT(Answered(fleet, kC), c + 50);

    const auto interrupted = std::chrono::steady_clock::now();
    kill(cli.Pid(), SIGINT);
    // 130 is 128 + 2, the shell convention for a program ended by SIGINT.
    ASSERT_EQ(cli.Wait(std::chrono::seconds(30)), 130) << cli.Stderr();
    const auto stopMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - interrupted).count();
    std::cout << "[ measured ] Ctrl-C to exit with every worker ended: " << stopMs << " ms" << std::endl;

    std::string out;
    while (auto line = cli.ReadLine(std::chrono::seconds(5)))
        out += *line + "\n";
    std::map<std::string, std::string> byAddress;
    for (const std::string& o : JsonObjects(out))
        byAddress[JsonValue(o, "address")] = o;
    // Three devices and the summary row, whose address is "total". A repeated address would
    // overwrite its entry and make the count smaller.
    ASSERT_EQ(byAddress.size(), 4u) << out;
    for (const char* device : {kA, kC}) {
        EXPECT_NE(JsonValue(byAddress[device], "ok"), "0") << byAddress[device];
        EXPECT_EQ(JsonValue(byAddress[device], "errors"), "0") << byAddress[device];
        EXPECT_EQ(JsonValue(byAddress[device], "switched_off"), "true") << byAddress[device];
        // Every output off and the messages cleared after the stop.
        const std::string outputs = fleet.Control("show " + std::string(device) + " outputs");
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(outputs.rfind("ok outputs=0x00000000 ", 0), 0u) << outputs;
        const std::string messages = fleet.Control("show " + std::string(device) + " messages");
        EXPECT_EQ(messages.find("/on"), std::string::npos) << messages;
    }
    EXPECT_NE(JsonValue(byAddress[kB], "ok"), "0") << byAddress[kB];
    EXPECT_NE(JsonValue(byAddress[kB], "errors"), "0") << byAddress[kB];
    // kB is still silent when the run stops, so the switch-off cannot be confirmed and must not be
    // reported as done.
    EXPECT_EQ(JsonValue(byAddress[kB], "switched_off"), "false") << byAddress[kB];
    const long long total =
        std::stoll(JsonValue(byAddress["total"], "ok")) + std::stoll(JsonValue(byAddress["total"], "errors"));
    long long sum = 0;
    for (const char* device : {kA, kB, kC})
        sum += std::stoll(JsonValue(byAddress[device], "ok")) + std::stoll(JsonValue(byAddress[device], "errors"));
    EXPECT_EQ(total, sum);
}

TEST_F(StressTest, ATimedRunFailsWhenADeviceNeverAnswersAndBadOptionsAreUsageErrors)
{
    SimulatedFleet fleet({"ip=10.250.1.1 model=PAXEL", "ip=10.250.1.2 silent=yes"}, {}, &m_ns);
    CommandResult r = Cli({"--progress", "stress", kA, kB, "--seconds", "3", "--threads-per-device", "2"});
    // One silent device is enough for exit code 1, even though kA answers.
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("2s: "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("total"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(kB), std::string::npos) << r.out;

    CommandResult good = Cli({"--format", "csv", "stress", kA, "--seconds", "1"});
    EXPECT_EQ(good.exitCode, 0) << good.out << good.err;
    EXPECT_EQ(good.out.rfind("address,ok,errors,retransmitted,rate,switched_off\n", 0), 0u) << good.out;
    // Without --progress nothing may reach stderr on a good run.
    EXPECT_EQ(good.err, "");

    // In turn: no device, zero threads, a non-number, an octet above 255 and an unknown option.
    // The first entry spells out its type because the compiler cannot deduce the list's element
    // type from nested braces alone.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"stress"},
                                                 {"stress", kA, "--threads-per-device", "0"},
                                                 {"stress", kA, "--seconds", "x"},
                                                 {"stress", "10.250.1.300"},
                                                 {"stress", kA, "--fast"}}) {
        CommandResult bad = Cli(args);
        EXPECT_EQ(bad.exitCode, 2) << args.back() << "\n" << bad.err;
    }
}

}  // namespace
}  // namespace zeda::e2e
