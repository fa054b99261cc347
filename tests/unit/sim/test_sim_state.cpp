// Device state that moves with time or across commands: clock, output
// pulses, turnstile, display, boot loader, server entries.

#include "sim/device/SimDevice.h"

#include "sim/device/Clock.h"
#include "sim/device/ControlShow.h"
#include "tests/unit/sim/CommandBuilder.h"
#include "tests/unit/sim/SimTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace zeda::sim {
namespace {

using namespace zeda::sim::testing;

// Each test builds its own SimDevice on this clock, which moves only when a test advances it, so
// expected times can be exact to the millisecond.
class SimStateTest : public ::testing::Test {
protected:
    ManualClock clock;

    // Model and version are the two properties these tests vary: model 4 lacks the turnstile
    // report, and the clearing of server entries depends on the version.
    static DeviceProfile profile(std::uint16_t model = 1, const char* version = "1.00.31")
    {
        DeviceProfile p = defaultProfile(ip("10.1.2.3"));
        p.model = model;
        p.version = version;
        return p;
    }
};

TEST_F(SimStateTest, ClockRunsOnFromTheValueSet)
{
    SimDevice device(profile(), clock);
    TestConsole console(device);
    // 2031-12-31 23:59:58 local time
    auto r = console.run(cmd(5, {b8(0x31), b8(0x12), b8(0x31), b8(0x23), b8(0x59), b8(0x58)}));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Status, STATUS_OK);
    // Three seconds from 23:59:58 on the last day of the year carry through minute, hour, day,
    // month and year, so one reading checks the whole roll-over.
    clock.advance(3000);
    r = console.run(cmd(6, {}));
    ASSERT_TRUE(r);
    std::vector<unsigned> fields;
    // Six BCD bytes come back in the order they were set: year, month, day, hour, minute, second.
    // 2032-01-01 00:00:01 is therefore 32 01 01 00 00 01.
    for (int i = 0; i < 6; ++i)
        fields.push_back(r->LerU8());
    EXPECT_EQ(fields, (std::vector<unsigned>{0x32, 0x01, 0x01, 0x00, 0x00, 0x01}));
}

TEST_F(SimStateTest, OutputPulsesEndByThemselvesAndReleaseTheTurnstile)
{
    SimDevice device(profile(), clock);
    TestConsole console(device);
    // Output 5: one pulse of 50 hundredths. Output 6: a train starting on, 10 on / 20 off, 2 cycles.
    ASSERT_TRUE(console.run(cmd(7, {b8(5), b8(1), w16(50), w16(0), w16(1)})));
    ASSERT_TRUE(console.run(cmd(7, {b8(6), b8(1), w16(10), w16(20), w16(2)})));
    struct Step {
        std::int64_t atMs;
        std::uint32_t outputs;
        std::uint16_t turnstile;  // bit 1: direction 1 released (output 5), bit 0: direction 2 (output 6)
    };
    // Bit n of the outputs word is output n, so 0x20 is output 5 and 0x40 output 6. Output 5 lasts
    // 50 hundredths, up to 500 ms. Output 6 is on from 0 to 100 ms, off to 300, on to 400, then
    // off for good after its second cycle. The rows at 99 and 100, and at 499 and 500, pin the
    // edges: at the very instant a pulse ends, the output already reads as off.
    const std::vector<Step> steps = {
        {0, 0x60, 0x03},   {99, 0x60, 0x03},  {100, 0x20, 0x02}, {300, 0x60, 0x03},
        {400, 0x20, 0x02}, {499, 0x20, 0x02}, {500, 0x00, 0x00}, {5000, 0x00, 0x00},
    };
    std::int64_t now = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.atMs);
        // The table holds absolute times while the clock takes a difference, so the steps must
        // stay in ascending order.
        clock.advance(s.atMs - now);
        now = s.atMs;
        auto r = console.run(cmd(8, {}));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->LerU32(), s.outputs >> 1);  // each output wired back to the input below it
        EXPECT_EQ(r->LerU32(), s.outputs);
        r = console.run(cmd(10, {w16(1), w16(0)}));
        ASSERT_TRUE(r);
        // Skips the leading word, the 1 that the report test below checks, to reach the turnstile
        // status.
        r->LerU16();
        EXPECT_EQ(r->LerU16(), s.turnstile);
    }
    // Held on (both times 0) until switched off.
    ASSERT_TRUE(console.run(cmd(7, {b8(2), b8(1), w16(0), w16(0), w16(1)})));
    clock.advance(60000);
    // A minute later output 2 is still on: with both times zero nothing ends it, and the word is 1
    // << 2.
    EXPECT_EQ(device.state().outputs.word(device.nowMs()), 0x04u);
    ASSERT_TRUE(console.run(cmd(7, {b8(2), b8(0), w16(0), w16(0), w16(0)})));
    EXPECT_EQ(device.state().outputs.word(device.nowMs()), 0x00u);
}

TEST_F(SimStateTest, TurnstileReportCountsPassagesAndResetsOnRequest)
{
    DeviceProfile p = profile();
    p.inputs = 0x0100;  // sensor 8: turnstile sensor 1
    SimDevice device(p, clock);
    TestConsole console(device);
    // The first flag chooses direction 2 and the second says whether the passage was authorised.
    // Two authorised passages in direction 1 and one unauthorised in direction 2 give the counts 2
    // and 1 expected below.
    registerPassage(device.state(), false, true);
    registerPassage(device.state(), false, true);
    registerPassage(device.state(), true, false);
    struct Report {
        std::uint16_t status;
        std::uint32_t counters[4];
        std::uint8_t sensors;
    };
    // Reads the answer in wire order, so the order of these calls matters. A lambda that returns a
    // value cannot use ASSERT, so a missing answer yields a zeroed report instead of a null
    // dereference.
    auto report = [&](std::uint16_t reset) {
        auto r = console.run(cmd(10, {w16(1), w16(reset)}));
        Report out{};
        EXPECT_TRUE(r && r->Status == STATUS_OK);
        if (!r) return out;
        EXPECT_EQ(r->LerU16(), 1);
        out.status = r->LerU16();
        for (auto& c : out.counters)
            c = r->LerU32();
        out.sensors = r->LerU8();
        return out;
    };
    // Read and reset passages in direction 1 and the status: the answer still shows them.
    Report first = report(0x01 | 0x10);
    EXPECT_EQ(first.status, 0x0008 | 0x0010);  // registered direction 1, unauthorised direction 2
    EXPECT_EQ(first.counters[0], 2u);
    EXPECT_EQ(first.counters[3], 1u);
    EXPECT_EQ(first.sensors, 0x01 | 0x04);  // sensor 1, last passage in direction 2
    // Asks for no reset, so it shows what the first request left behind: the status and the first
    // counter are cleared, while the last counter keeps its 1 because its bit was not in the mask.
    Report second = report(0);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.counters[0], 0u);
    EXPECT_EQ(second.counters[3], 1u);

    // The controller board has no turnstile report.
    SimDevice board(profile(4), clock);
    TestConsole boardConsole(board);
    const auto r = boardConsole.run(cmd(10, {w16(1), w16(0)}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Status, STATUS_COMANDO_INVALIDO);
}

TEST_F(SimStateTest, DisplayKeepsTheRawBytesOfEachPosition)
{
    SimDevice device(profile(), clock);
    TestConsole console(device);
    // Folded by the console or not, the device keeps the bytes it got.
    ASSERT_TRUE(console.run(cmd(3, {b8(1), b8(5), w16(7), z("x")})));
    ASSERT_TRUE(console.run(cmd(3, {b8(1), b8(5), w16(0xFFFF), z("a\xE7\xE3o")})));
    ASSERT_TRUE(console.run(cmd(3, {b8(1), b8(6), w16(0xFFFF), z("cao")})));
    ASSERT_TRUE(console.run(cmd(3, {b8(2), b8(1), w16(50), raw({0x1B, 0x01, 'l', 'o', 'g', 'o', 0})})));
    // The second text for position 1,5 replaced the first, so only 61E7E36F is listed although all
    // four commands are counted. Bytes are shown in hex without the closing zero, followed by the
    // time sent (0xFFFF is 65535). The prefix stops before the on/off word of 1,5 because that
    // word changes below.
    const std::string prefix = "received=4 resets=0 calibrations=0 1,5=61E7E36F/65535/";
    EXPECT_EQ(describeSection(device, "messages"), prefix + "on 1,6=63616F/65535/on 2,1=1B016C6F676F/50/on");
    clock.advance(500);  // 50 hundredths: the timed message is gone
    EXPECT_EQ(describeSection(device, "messages"), prefix + "on 1,6=63616F/65535/on 2,1=1B016C6F676F/50/off");
    // Command 4 switches the messages off but keeps their bytes and times, and it does not add to
    // the received count.
    ASSERT_TRUE(console.run(cmd(4, {})));
    EXPECT_EQ(describeSection(device, "messages"), prefix + "off 1,6=63616F/65535/off 2,1=1B016C6F676F/50/off");
    EXPECT_THROW(describeSection(device, "colours"), UnknownSection);
}

TEST_F(SimStateTest, BootLoaderInvocationRestartsIntoTheBootLoaderAndBack)
{
    SimDevice device(profile(), clock);
    TestConsole console(device);
    // The invocation is still answered, and by the time run returns the device has already changed
    // mode.
    const auto r = console.run(cmd(17, {}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Status, STATUS_OK);
    EXPECT_EQ(device.profile().mode, DeviceMode::BootLoader);
    // In the boot loader neither a sealed command nor a plain 0x10 request gets an answer; a 0x13
    // request does.
    EXPECT_FALSE(console.run(cmd(15, {w16(1), w16(0)})));
    EXPECT_TRUE(device.receive(Bytes{0x10, 0x00, 0x01, 0x00}, kConsole).empty());
    EXPECT_EQ(device.receive(Bytes{0x13, 0x00, 0x07, 0x00}, kConsole).size(), 1u);

    // Code 5 leaves the boot loader. The answer repeats the code under 0x14, and afterwards the
    // 0x10 request that met silence above is answered again.
    const std::vector<Datagram> end = device.receive(Bytes{0x13, 0x00, 0x05, 0x00}, kConsole);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].data, (Bytes{0x14, 0x00, 0x05, 0x00}));
    EXPECT_EQ(device.profile().mode, DeviceMode::Application);
    EXPECT_EQ(device.receive(Bytes{0x10, 0x00, 0x01, 0x00}, kConsole).size(), 1u);
}

TEST_F(SimStateTest, ServerEntriesAreSetAndClearedBySerialNumber)
{
    // The command names its target by serial number, then gives address, MAC and entry index in
    // that order.
    auto serverCommand = [](const DeviceProfile& p, const char* server, Mac mac, std::uint16_t index) {
        TComandoVTR1 c(2, 4);
        c.Pacote = 42;
        c.AdicionarBytes(p.serial);
        c.AdicionarDWord(ip(server));
        c.AdicionarBytes(mac);
        c.AdicionarWord(index);
        return wire(c);
    };
    const Mac ones = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const Mac serverMac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    // The two versions lie on either side of the limit, and a new device for each starts with
    // entries untouched by the other.
    for (const char* version : {"1.00.27", "1.00.26"}) {
        SCOPED_TRACE(version);
        const DeviceProfile p = profile(1, version);
        SimDevice device(p, clock);
        ASSERT_EQ(device.receive(serverCommand(p, "10.1.0.9", serverMac, 0), kConsole).size(), 1u);
        ASSERT_EQ(device.receive(serverCommand(p, "10.1.0.10", Mac{}, 2), kConsole).size(), 1u);
        // Index 2 is accepted but 3 is past the last entry, and the device stays silent rather
        // than reporting an error.
        EXPECT_TRUE(device.receive(serverCommand(p, "10.1.0.11", Mac{}, 3), kConsole).empty());
        // The network settings report entry 0.
        std::vector<Datagram> out = device.receive(Bytes{0x10, 0x00, 0x04, 0x00}, kConsole);
        ASSERT_EQ(out.size(), 1u);
        // The report has the MAC before the address, the reverse of the command: six bytes from
        // offset 18, then four.
        EXPECT_EQ(Bytes(out[0].data.begin() + 18, out[0].data.begin() + 28),
                  (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 10, 1, 0, 9}));
        // All ones clears an entry from 1.00.27 on; older firmware stores them as given.
        ASSERT_EQ(device.receive(serverCommand(p, "255.255.255.255", ones, 0), kConsole).size(), 1u);
        // Comparing as text works here because both versions have fields of the same width.
        const bool clears = std::string(version) >= "1.00.27";
        EXPECT_EQ(device.profile().servers[0].ip, clears ? 0u : 0xFFFFFFFFu);
        // Cutting from server1 on leaves out entry 0, whose content differs between the two
        // versions, and shows that the other entries were not touched.
        EXPECT_EQ(describeSection(device, "net").substr(describeSection(device, "net").find(" server1=")),
                  std::string(" server1=0.0.0.0/00:00:00:00:00:00 server2=10.1.0.10/00:00:00:00:00:00"));
    }
}

}  // namespace
}  // namespace zeda::sim
