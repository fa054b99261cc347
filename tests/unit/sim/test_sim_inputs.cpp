// Inputs that change over time: bench lines switched, toggled and blinking,
// and people going round the turnstile, released or not.

#include "sim/device/Control.h"
#include "sim/device/Fleet.h"
#include "tests/unit/sim/SimTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeda::sim {
namespace {

using namespace zeda::sim::testing;

// The interpreter needs a sink, but these tests look only at its replies, so datagrams are
// dropped.
struct NoSink : DatagramSink {
    void send(SimDevice&, Datagram) override {}
};

// One step: advance the clock, run a control command, expect the start of its answer.
struct Passo {
    // Counted from the previous step, not from the start of the test, and applied before the
    // command runs. Zero means at the same instant.
    std::int64_t avancarMs;
    std::string comando;
    std::string esperado;
};

class SimInputsTest : public ::testing::Test {
protected:
    ManualClock clock;
    Fleet fleet{clock};
    NoSink sink;
    ControlInterpreter control{fleet, sink};
    // Points at the device owned by the fleet, for tests that set its state directly instead of by
    // command.
    SimDevice* device = nullptr;

    void SetUp() override { device = &fleet.add(defaultProfile(ip("127.0.0.2"))); }

    void run(const std::vector<Passo>& passos)
    {
        // Serves the trace text alone: it restarts at 0 with each call, while the clock runs on.
        std::int64_t t = 0;
        for (const Passo& p : passos) {
            clock.advance(p.avancarMs);
            t += p.avancarMs;
            SCOPED_TRACE("t=" + std::to_string(t) + " " + p.comando);
            EXPECT_EQ(control.execute(p.comando).line.substr(0, p.esperado.size()), p.esperado);
        }
    }
};

TEST_F(SimInputsTest, SensorsSwitchToggleAndBlink)
{
    run({
        {0, "sensor 127.0.0.2 3,5 on", "ok 1"},
        {0, "show 127.0.0.2 outputs", "ok outputs=0x00000000 inputs=0x00000028 bench=0x00000028"},
        {0, "sensor all 3 toggle", "ok 1"},
        {0, "show 127.0.0.2 outputs", "ok outputs=0x00000000 inputs=0x00000020"},
        {0, "sensor 127.0.0.2 0 blink 100 3", "ok 1"},
        {50, "show 127.0.0.2 outputs", "ok outputs=0x00000000 inputs=0x00000020"},
        {100, "show 127.0.0.2 outputs", "ok outputs=0x00000000 inputs=0x00000021"},
        {100, "show 127.0.0.2 outputs", "ok outputs=0x00000000 inputs=0x00000020"},
        {100, "show 127.0.0.2 outputs", "ok outputs=0x00000000 inputs=0x00000021"},
        {500, "show 127.0.0.2 outputs", "ok outputs=0x00000000 inputs=0x00000021"},  // three toggles, then it stays
        {0, "sensor 127.0.0.2 0 off", "ok 1"},
        {0, "show 127.0.0.2 outputs", "ok outputs=0x00000000 inputs=0x00000020"},
        {0, "sensor 127.0.0.2 24 on", "err bad number"},
        {0, "sensor 127.0.0.2 1 flash", "err expected on, off, toggle or blink"},
        {0, "sensor 127.0.0.2 1 blink 0", "err the blink period must be above 0 ms"},
    });
}

TEST_F(SimInputsTest, UnreleasedRotationCountsAsUnauthorised)
{
    // Direction 1 raises 0x100 first, then both lines, then only the second, and the turn is
    // counted when its 600 ms are over. Direction 2 starts with the second line. Its count joins
    // the first, so the status grows from 0x0020 to 0x0030.
    run({
        {0, "turnstile 127.0.0.2 turn 1 600", "ok 1"},
        {100, "show 127.0.0.2 outputs", "ok outputs=0x00000000 inputs=0x00000100"},
        {200, "show 127.0.0.2 outputs", "ok outputs=0x00000000 inputs=0x00000300"},
        {200, "show 127.0.0.2 turnstile",
         "ok status=0x0000 passages1=0 passages2=0 unauthorised1=0 unauthorised2=0 "
         "sensors=0x0002"},
        {100, "show 127.0.0.2 turnstile",
         "ok status=0x0020 passages1=0 passages2=0 unauthorised1=1 unauthorised2=0 "
         "sensors=0x0000"},
        {0, "turnstile 127.0.0.2 turn 2 300", "ok 1"},
        {50, "show 127.0.0.2 turnstile",
         "ok status=0x0020 passages1=0 passages2=0 unauthorised1=1 unauthorised2=0 "
         "sensors=0x0006"},
        {250, "show 127.0.0.2 turnstile",
         "ok status=0x0030 passages1=0 passages2=0 unauthorised1=1 unauthorised2=1 "
         "sensors=0x0004"},
        {0, "turnstile 127.0.0.2 turn 3", "err expected direction 1 or 2"},
    });
}

TEST_F(SimInputsTest, ReleasedRotationCountsAndLocksTheTurnstileAgain)
{
    // Stands in for a release: output 6 is on for 1000 ms from now, once, and status 0x0001 shows
    // the turnstile as free.
    OutputProgram liberada;
    liberada.startOn = true;
    liberada.time1 = 1000;
    liberada.cycles = 1;
    liberada.startMs = clock.nowMs();
    device->state().outputs.drive(6, liberada);
    // With no duration given the turn takes 600 ms: nothing is counted at 599, one passage is at
    // 600. The release would have lasted until 1000 ms, so output 6 being off at 600 shows that
    // the passage itself ended it.
    run({
        {0, "show 127.0.0.2 turnstile", "ok status=0x0001 "},
        {0, "turnstile 127.0.0.2 turn 2", "ok 1"},
        {599, "show 127.0.0.2 turnstile", "ok status=0x0001 passages1=0 passages2=0 "},
        {1, "show 127.0.0.2 turnstile",
         "ok status=0x0004 passages1=0 passages2=1 unauthorised1=0 unauthorised2=0 "
         "sensors=0x0004"},
        {0, "show 127.0.0.2 outputs", "ok outputs=0x00000000 inputs=0x00000000 bench=0x00000000 d6=0,0,0,0"},
    });
}

}  // namespace
}  // namespace zeda::sim
