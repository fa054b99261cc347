// The device command set as a console sees it: sealed format-5 commands in,
// answers opened under the console's key.

#include "sim/device/SimDevice.h"

#include "sim/device/Clock.h"
#include "sim/device/DeviceOptions.h"
#include "tests/unit/sim/CommandBuilder.h"
#include "tests/unit/sim/SimTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zeda::sim {
namespace {

using namespace zeda::sim::testing;

// A key that differs from the factory key. It serves as the replacement in the key-change tests
// and as the one that must fail confirmation while the factory key is in force.
const Chave kOtherKey = DerivarChave("outra");

// Model 8 matters to the tests built on this profile: it has 20 configurations rather than 16, and
// its option list includes the capture options that model 1 lacks.
DeviceProfile helion()
{
    DeviceProfile p = defaultProfile(ip("10.1.2.3"));
    p.model = 8;
    p.version = "1.00.37f1";
    return p;
}

// What follows the status: the expected bytes, then only the zero padding of the last cipher block.
::testing::AssertionResult payloadIs(TRespostaVTR1& r, const Bytes& expected)
{
    // The status has its own field in the answer, so the remaining bytes begin with the first
    // payload field. Fields a test has already read are no longer part of them.
    const Bytes rest = r.LerResto();
    // The size test must come first, because std::equal walks the whole expected range and would
    // run past a shorter answer. With {1, 0} expected, the bytes 1 0 0 0 pass and 1 0 5 fails at
    // the 5. An empty expectation accepts zeros only, which is how refused commands are shown to
    // carry no data.
    if (rest.size() < expected.size() || !std::equal(expected.begin(), expected.end(), rest.begin()) ||
        !std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(expected.size()), rest.end(),
                     [](std::uint8_t b) { return b == 0; })) {
        return ::testing::AssertionFailure() << "payload " << ::testing::PrintToString(rest);
    }
    return ::testing::AssertionSuccess();
}

Bytes keyBytes(const Chave& k)
{
    return Bytes(k.begin(), k.end());
}

class SimCommandsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so time never carries over from one
    // test to the next. The clock also outlives the devices, which are locals of the test bodies.
    ManualClock clock;
};

// One device and one console serve the whole table, so the rows form a script and their order
// counts. The PIN is read after it is programmed, the video query follows the switch-on, and the
// PWM reads follow the set or the option that changes them. Moving a row can change the answer of
// a later one.
TEST_F(SimCommandsTest, SimpleOperationsAnswerWithTheirStatusAndFields)
{
    SimDevice device(helion(), clock);
    TestConsole console(device);
    struct Case {
        const char* what;
        TComandoVTR1 request;
        std::uint16_t status;
        Bytes payload;
    };
    // Words travel low byte first: status word 1 is 0x1000 and arrives as 00 10. Configuration
    // reads return two words, the current value and the permanent one. In the sensors row 0x04 is
    // 1 << 2 and 0x08 is 1 << 3, the numbers 2 and 3 of its label, and it depends on the backlight
    // row before it. Option writes answer STATUS_OK even when refused; the outcome is the first
    // payload word: 0 accepted, 1 bad value, 2 unknown name. The refused "99" also displaces the
    // earlier "12", so Contrast then reads "8".
    const std::vector<Case> cases = {
        {"status 1: on-line", cmd(15, {w16(1), w16(0)}), STATUS_OK, {0x00, 0x10}},
        {"status 2: graphic display", cmd(15, {w16(2), w16(0)}), STATUS_OK, {0x12, 0x00}},
        {"status 4: reader, PLD, memory", cmd(15, {w16(4), w16(0)}), STATUS_OK, {0x01, 0x83}},
        {"status 5", cmd(15, {w16(5), w16(0)}), STATUS_ERRO_PARAMETRO, {}},
        {"configuration 19: white text", cmd(12, {w16(19)}), STATUS_OK, {0xFF, 0x0F, 0xFF, 0x0F}},
        {"configuration 21", cmd(12, {w16(21)}), STATUS_ERRO_PARAMETRO, {}},
        {"program PIN", cmd(14, {w16(1), z("4321")}), STATUS_OK, {}},
        {"read PIN", cmd(19, {w16(1)}), STATUS_OK, {'4', '3', '2', '1', 0}},
        {"PIN kind 4", cmd(14, {w16(4), z("1")}), STATUS_ERRO_PARAMETRO, {}},
        {"read PIN kind 4", cmd(19, {w16(4)}), STATUS_ERRO_PARAMETRO, {}},
        {"output 17", cmd(7, {b8(17), b8(1), w16(0), w16(0), w16(1)}), STATUS_ERRO_PARAMETRO, {}},
        {"start state 2", cmd(7, {b8(3), b8(2), w16(0), w16(0), w16(1)}), STATUS_ERRO_PARAMETRO, {}},
        {"backlight on", cmd(7, {b8(3), b8(1), w16(0), w16(0), w16(1)}), STATUS_OK, {}},
        {"sensors: output 3 wired to input 2", cmd(8, {}), STATUS_OK, {0x04, 0, 0, 0, 0x08, 0, 0, 0}},
        {"video on", cmd(32, {w16(1)}), STATUS_OK, {1, 0}},
        {"video query", cmd(32, {w16(3)}), STATUS_OK, {1, 0}},
        {"video off", cmd(32, {w16(2)}), STATUS_OK, {0, 0}},
        {"one frame", cmd(32, {w16(0)}), STATUS_OK, {1, 0}},
        {"video action 4", cmd(32, {w16(4)}), STATUS_ERRO_PARAMETRO, {}},
        {"PWM default", cmd(44, {w16(0)}), STATUS_OK, {0xFF, 0, 0x80, 0, 50, 0, 200, 0}},
        {"PWM set", cmd(43, {w16(2), w16(1), w16(2), w16(3), w16(4)}), STATUS_OK, {}},
        {"PWM read", cmd(44, {w16(2)}), STATUS_OK, {1, 0, 2, 0, 3, 0, 4, 0}},
        {"PWM channel 4", cmd(44, {w16(4)}), STATUS_ERRO_PARAMETRO, {}},
        {"clock 30 Feb", cmd(5, {b8(0x24), b8(0x02), b8(0x30), b8(0x10), b8(0), b8(0)}), STATUS_ERRO_PARAMETRO, {}},
        {"clock month 13", cmd(5, {b8(0x24), b8(0x13), b8(0x01), b8(0x10), b8(0), b8(0)}), STATUS_ERRO_PARAMETRO, {}},
        {"clock second 60",
         cmd(5, {b8(0x24), b8(0x01), b8(0x01), b8(0x10), b8(0), b8(0x60)}),
         STATUS_ERRO_PARAMETRO,
         {}},
        {"clock not BCD", cmd(5, {b8(0x2A), b8(0x01), b8(0x01), b8(0x10), b8(0), b8(0)}), STATUS_ERRO_PARAMETRO, {}},
        {"mode 7", cmd(24, {w16(7)}), STATUS_ERRO_PARAMETRO, {}},
        {"display calibration", cmd(24, {w16(6)}), STATUS_OK, {}},
        {"code 16", cmd(16, {}), STATUS_COMANDO_INVALIDO, {}},
        {"confirm factory key", cmd(23, {w16(2), w16(1), raw(keyBytes(CHAVE_PADRAO))}), STATUS_OK, {}},
        {"confirm another key", cmd(23, {w16(2), w16(1), raw(keyBytes(kOtherKey))}), STATUS_ERRO_OPERACAO, {}},
        {"key sub-operation 3", cmd(23, {w16(3), w16(1), raw(keyBytes(kOtherKey))}), STATUS_ERRO_PARAMETRO, {}},
        {"card block 16",
         cmd(21, {w16(1), w16(1), b8(16), d32(7), b8(0), raw(Bytes(6, 0xFF))}),
         STATUS_ERRO_PARAMETRO,
         {}},
        {"card read", cmd(21, {w16(1), w16(1), b8(4), d32(0xA1B2C3D4), b8(1), raw(Bytes(6, 0xFF))}), STATUS_OK, {}},
        {"card cancel", cmd(21, {w16(1), w16(0)}), STATUS_OK, {}},
        {"card command 5", cmd(21, {w16(1), w16(5)}), STATUS_ERRO_PARAMETRO, {}},
        {"unknown option", cmd(33, {s8("Nope"), s8("1"), w16(0)}), STATUS_OK, {2, 0}},
        {"option, case and blanks aside", cmd(33, {s8("contrast "), s8("12"), w16(0)}), STATUS_OK, {0, 0}},
        {"option value out of range", cmd(33, {s8("Contrast"), s8("99"), w16(0)}), STATUS_OK, {1, 0}},
        {"option falls back to default", cmd(34, {s8("Contrast"), w16(0)}), STATUS_OK, {2, '8', 0}},
        {"read unknown option", cmd(34, {s8("Nope"), w16(0)}), STATUS_ERRO_PARAMETRO, {}},
        {"PWM option", cmd(33, {s8("PWM1"), s8("0x00FF,0x0080,10,20"), w16(1)}), STATUS_OK, {0, 0}},
        {"PWM follows its option", cmd(44, {w16(1)}), STATUS_OK, {0xFF, 0, 0x80, 0, 10, 0, 20, 0}},
        {"serial command", cmd(20, {w16(1), w16(3), z("abc")}), STATUS_OK, {}},
        {"table", cmd(22, {w16(1), w16(7), w16(1), raw({1, 2, 3})}), STATUS_OK, {}},
        {"table, bad first word", cmd(22, {w16(2), w16(7), w16(1), raw({1, 2, 3})}), STATUS_ERRO_PARAMETRO, {}},
        {"edit field", cmd(9, {b8(1), b8(5), b8(15), b8(0), w16(0), w16(0), w16(0x0680), z("12")}), STATUS_OK, {}},
        {"turnstile report", cmd(10, {w16(1), w16(0)}), STATUS_OK, Bytes{1, 0, 0, 0}},
        {"readers", cmd(35, {}), STATUS_OK, {}},
        {"display reset", cmd(36, {}), STATUS_OK, {}},
        // Fields past the zero padding of the last cipher block are missing.
        {"card read cut short", cmd(21, {w16(1), w16(1), b8(4), d32(1), b8(0)}), STATUS_ERRO_PARAMETRO, {}},
    };
    // The expected values describe the state left by the rows above, so the table runs strictly
    // from top to bottom on the same session.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = console.run(c.request);
        // A missing answer ends the whole test instead of just this row, since the pointer is used
        // below and later rows would start from an unknown state.
        ASSERT_TRUE(r);
        // A refused command still comes back as an ordinary sequenced answer; only the status
        // tells it from a success.
        EXPECT_EQ(r->Subtipo, SUB_RESP_SEQUENCIA);
        EXPECT_EQ(r->Status, c.status);
        EXPECT_TRUE(payloadIs(*r, c.payload));
    }
    // The answers alone do not show what the device kept, so the last part looks at its state
    // after the whole table has run.
    const DeviceState& s = device.state();
    // Two rows use command 24, but mode 7 was refused and must leave no trace; only the mode 6 row
    // counts.
    EXPECT_EQ(s.calibrations, 1u);
    ASSERT_TRUE(s.lastMifare);
    EXPECT_EQ(s.lastMifare->command, 0);  // the cancel came last
    ASSERT_EQ(s.serialCommands.size(), 1u);
    // The stored data is the three letters alone, with neither an ending 0 byte nor cipher
    // padding, unlike the table checked next.
    EXPECT_EQ(s.serialCommands[0].data, (Bytes{'a', 'b', 'c'}));
    // The table ends with the padding of its cipher block, which the device cannot tell from the file.
    const Bytes& table = device.profile().tables.at(7);
    // The length is checked before begin() + 3 is formed, because a shorter table would make that
    // iterator invalid. Only the first three bytes are compared, as the rest is padding.
    ASSERT_GE(table.size(), 3u);
    EXPECT_EQ(Bytes(table.begin(), table.begin() + 3), (Bytes{1, 2, 3}));
    ASSERT_TRUE(s.editField);
    // The flags are the last word ahead of the text in the edit field row, so a match also shows
    // that the fields before it were taken at their right widths.
    EXPECT_EQ(s.editField->flags, 0x0680);
}

TEST_F(SimCommandsTest, ConfigurationsAreReadUpwardsUntilStatusOne)
{
    // Models with 16 configurations and models with 20, as a backup of the configurations walks them.
    for (const auto& [model, count] : {std::pair{1, 16}, std::pair{3, 16}, std::pair{4, 20}, std::pair{8, 20}}) {
        SCOPED_TRACE(model);
        // The profile is made anew for each model, and so are the device and console, so nothing
        // is shared between the rounds except the clock.
        DeviceProfile p = helion();
        p.model = static_cast<std::uint16_t>(model);
        SimDevice device(p, clock);
        TestConsole console(device);
        int n = 0;
        // Numbers are asked for from 1 upwards and n counts those that were answered. For model 1
        // the requests 1 to 16 succeed, 17 is refused, and n stays at 16.
        for (;;) {
            const auto r = console.run(cmd(12, {w16(static_cast<std::uint16_t>(n + 1))}));
            ASSERT_TRUE(r);
            if (r->Status != STATUS_OK) {
                // The walk may end only on a parameter error. Another failure status would also
                // leave the loop, but it would not mean that the last configuration was passed.
                EXPECT_EQ(r->Status, STATUS_ERRO_PARAMETRO);
                break;
            }
            ++n;
            // Without this bound a device that never refuses a number would keep the loop running
            // for ever.
            ASSERT_LE(n, 100);
        }
        EXPECT_EQ(n, count);
    }
}

TEST_F(SimCommandsTest, ModeChangesShowInStatusWordOne)
{
    DeviceProfile p = helion();
    p.status[0] = 0x1234;  // the bits below the mode are the device's own and stay
    SimDevice device(p, clock);
    TestConsole console(device);
    // Each call sends a real command 15, so the mode is judged by what a console would read. A
    // missing answer becomes 0xFFFF, which equals none of the expected words and therefore fails
    // the comparison instead of dereferencing null.
    auto status1 = [&] {
        const auto r = console.run(cmd(15, {w16(1), w16(0)}));
        return r ? r->LerU16() : 0xFFFF;
    };
    // AlterarModo value -> status word 1; the console reads < 0x1000 as off-line, then 1, 2, 3 in bits 12..15.
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> cases = {{2, 0x0234}, {3, 0x1234}, {4, 0x2234},
                                                                        {5, 0x3234}, {2, 0x0234}, {3, 0x1234}};
    // The top four bits become value - 2 and the lower twelve stay 0x234: value 4 gives 2 << 12 |
    // 0x234 = 0x2234. The repeated 2 and 3 at the end show that the device can come back from the
    // highest mode, and they leave it on-line for the PIN step below.
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        const auto r = console.run(cmd(24, {w16(value)}));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Status, STATUS_OK);
        EXPECT_EQ(status1(), expected);
    }
    // Typing the off-line PIN switches the mode too.
    ASSERT_TRUE(console.run(cmd(14, {w16(1), z("909")})));
    // The PIN has to be stored before it is typed. As the table ended on-line at 0x1234, the
    // 0x0234 read next can only come from this entry.
    ASSERT_TRUE(console.run(cmd(13, {w16(3), z("909")})));
    EXPECT_EQ(status1(), 0x0234);
}

TEST_F(SimCommandsTest, RestartDropsWhatWasSetUntilRestart)
{
    SimDevice device(helion(), clock);
    TestConsole console(device);
    // A synchronisation makes the device remember this console. Without it the later check that
    // the restart forgot the console would pass for no reason.
    ASSERT_EQ(device.receive(wire(sync(1, 0, 0)), {ip("10.1.0.50"), 5546}).size(), 1u);
    // Permanent and temporary changes are mixed on purpose. Configuration 3 gets both, 0x20
    // permanently and then 0x30 until restart, so the restart has to bring back 0x20 and not the
    // factory value. The key change comes last, which lets all the other commands go out under the
    // factory key.
    const std::vector<TComandoVTR1> changes = {
        cmd(11, {w16(3), w16(0x20), w16(1)}),                 // configuration 3, permanent
        cmd(11, {w16(3), w16(0x30), w16(0)}),                 // then until restart
        cmd(11, {w16(4), w16(0x44), w16(0)}),                 // configuration 4, until restart only
        cmd(33, {s8("RelayTime"), s8("500"), w16(1)}),        // option, permanent
        cmd(33, {s8("Language"), s8("en"), w16(0)}),          // option, until restart
        cmd(43, {w16(0), w16(9), w16(9), w16(9), w16(9)}),    // PWM channel 0
        cmd(24, {w16(2)}),                                    // off-line
        cmd(7, {b8(1), b8(1), w16(0), w16(0), w16(1)}),       // output 1 on
        cmd(3, {b8(1), b8(1), w16(0xFFFF), z("ola")}),        // a message
        cmd(14, {w16(0), z("77")}),                           // a PIN
        cmd(23, {w16(1), w16(1), raw(keyBytes(kOtherKey))}),  // a new key
    };
    for (const TComandoVTR1& c : changes) {
        const auto r = console.run(c);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->Status, STATUS_OK);
        // From this answer on the device understands only the new key, so the console has to
        // switch at once or the restart command below would get no answer.
        if (c.Codigo == 23) console.key = kOtherKey;
    }
    const auto restart = console.run(cmd(37, {}));
    ASSERT_TRUE(restart);  // answered under the key in force, before restarting
    EXPECT_EQ(restart->Status, STATUS_OK);
    // A reboot: the session starts from zero; numbers above it are accepted without a new synchronisation.
    EXPECT_EQ(device.lastCommand(), 0u);
    // The remembered console is part of the session too, so it is dropped although the profile
    // survives.
    EXPECT_FALSE(device.console());

    struct Check {
        const char* what;
        TComandoVTR1 request;
        Bytes payload;
    };
    // These commands only read, so unlike the changes above they do not depend on each other. An
    // option value is preceded by its length, which counts the ending 0 byte: "500" gives 4 and
    // "pt" gives 3. Configuration 4 had no permanent change, so both of its words return to 0x10.
    const std::vector<Check> checks = {
        {"permanent configuration", cmd(12, {w16(3)}), {0x20, 0, 0x20, 0}},
        {"configuration back to permanent", cmd(12, {w16(4)}), {0x10, 0, 0x10, 0}},
        {"permanent option", cmd(34, {s8("RelayTime"), w16(0)}), {4, '5', '0', '0', 0}},
        {"option back to stored", cmd(34, {s8("Language"), w16(0)}), {3, 'p', 't', 0}},
        {"PWM back to its option", cmd(44, {w16(0)}), {0xFF, 0, 0x80, 0, 50, 0, 200, 0}},
        {"on-line again", cmd(15, {w16(1), w16(0)}), {0x00, 0x10}},
        {"outputs off", cmd(8, {}), {0, 0, 0, 0, 0, 0, 0, 0}},
        {"PIN kept", cmd(19, {w16(0)}), {'7', '7', 0}},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.what);
        const auto r = console.run(c.request);  // still under the new key: keys are permanent
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Status, STATUS_OK);
        EXPECT_TRUE(payloadIs(*r, c.payload));
    }
    // Messages are not readable through the commands used here, so their loss is checked in the
    // device state.
    EXPECT_TRUE(device.state().messages.empty());
}

TEST_F(SimCommandsTest, KeyChangeIsAnsweredUnderTheNewKey)
{
    SimDevice device(helion(), clock);
    TestConsole console(device);
    // The command is built by hand with packet 5 and command 5, because the test must later repeat
    // it with chosen packet numbers, which TestConsole.run does not offer here.
    TComandoVTR1 change = sequenced(23, 5, 5);
    change.AdicionarWord(1);
    change.AdicionarWord(1);
    change.AdicionarBytes(keyBytes(kOtherKey));
    // The same endpoint is used for the retransmission, since a cached answer is repeated only to
    // the console that got it first.
    const Endpoint self{ip("10.1.0.50"), 5546};
    const std::vector<Datagram> out = device.receive(wire(change), self);
    ASSERT_EQ(out.size(), 1u);
    // Failing to open under the factory key is half of the proof; opening under the new key, just
    // below, shows the failure comes from the key and not from a damaged answer.
    EXPECT_FALSE(open(out[0].data, CHAVE_PADRAO)->Valida());
    const auto r = open(out[0].data, kOtherKey);
    ASSERT_TRUE(r->Valida());
    EXPECT_EQ(r->Identificador(), 5u);
    EXPECT_EQ(r->Status, STATUS_OK);
    EXPECT_FALSE(device.profile().hasDefaultKey());

    // The console installs the new key once the command has left, so a
    // retransmission comes under the new key and gets the same answer again;
    // the old key is no longer understood.
    change.Pacote = 6;
    // Only the packet number has moved, from 5 to 6; the command number is still 5, and that marks
    // this as a repeat and not a second key change.
    const std::vector<Datagram> again = device.receive(wire(change, kOtherKey), self);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].data, out[0].data);
    change.Pacote = 7;
    // Packet 7 is fresh, so the silence cannot be put down to a stale packet number. Only the old
    // key is left as the reason.
    EXPECT_TRUE(device.receive(wire(change, CHAVE_PADRAO), self).empty());
    console.key = CHAVE_PADRAO;
    EXPECT_FALSE(console.run(cmd(15, {w16(1), w16(0)})));
    console.key = kOtherKey;
    // Sub-operation 2 compares the given key with the one in force, so the key that was refused
    // under the factory key is now confirmed.
    const auto confirm = console.run(cmd(23, {w16(2), w16(1), raw(keyBytes(kOtherKey))}));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->Status, STATUS_OK);
}

TEST_F(SimCommandsTest, OptionNamesComeInOneAnswerWithTheLongLengthForm)
{
    // Reads a length-prefixed block and splits it into names at each 0 byte. A first byte of 255
    // is not a length but a mark that a 16-bit length follows: 300 bytes would begin FF 2C 01. The
    // caller says which form it expects.
    auto names = [](TRespostaVTR1& r, bool longForm) {
        std::size_t n = r.LerU8();
        EXPECT_EQ(n == 255, longForm);
        if (n == 255) n = r.LerU16();
        const Bytes b = r.LerVetorBytes(n);
        std::vector<std::string> out;
        std::string current;
        for (std::uint8_t c : b) {
            if (c == 0) {
                out.push_back(current);
                current.clear();
            } else {
                current += static_cast<char>(c);
            }
        }
        EXPECT_TRUE(current.empty()) << "names end with a 0 byte";
        return out;
    };

    // A small model lists its options in a short answer.
    DeviceProfile small = helion();
    // Model 1 has no capture options, which keeps its 20 names short enough for the one-byte
    // length.
    small.model = 1;
    SimDevice device1(small, clock);
    TestConsole console1(device1);
    auto r = console1.run(cmd(34, {s8("#"), w16(3)}));
    ASSERT_TRUE(r);
    const std::vector<std::string> base = names(*r, false);
    ASSERT_EQ(base.size(), 20u);
    EXPECT_EQ(base.front(), "AcceptKbd");
    EXPECT_EQ(base.back(), "PWM3");

    // The larger one has the capture options too; one more stored by the
    // fleet file takes the list past 254 bytes.
    DeviceProfile large = helion();
    // The 25 names expected below are the 20 of the small model, this stored one and four more
    // that come with model 8.
    large.options["Site.Description"] = "bench";
    SimDevice device8(large, clock);
    TestConsole console8(device8);
    r = console8.run(cmd(34, {s8("#"), w16(3)}));
    ASSERT_TRUE(r);
    const std::vector<std::string> all = names(*r, true);
    ASSERT_EQ(all.size(), 25u);
    EXPECT_NE(std::find(all.begin(), all.end(), "Debug.CapExposure"), all.end());
    EXPECT_EQ(all.back(), "Site.Description");

    // A value of 254 bytes with its 0 byte needs the long form too; stored and effective values differ until restart.
    const std::string longValue(254, 'x');
    // With its 0 byte the value takes 255 bytes, the first length that collides with the mark, so
    // it is sent as FF FF 00. One character less would still fit the short form. The last word 0
    // makes the change temporary.
    r = console8.run(cmd(33, {s8("Site.Description"), s8(longValue), w16(0)}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->LerU16(), OPCAO_ACEITA);
    // The name is sent in lower case to show that reading ignores case as writing does. A last
    // word of 0 asks for the value in effect.
    r = console8.run(cmd(34, {s8("site.description"), w16(0)}));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->LerU8(), 255);
    ASSERT_EQ(r->LerU16(), 255);
    EXPECT_EQ(r->LerTextoN(255), longValue);
    // A last word of 1 asks for the stored value, which the temporary write left alone: "bench"
    // and its 0 byte, length 6.
    r = console8.run(cmd(34, {s8("Site.Description"), w16(1)}));
    ASSERT_TRUE(r);
    EXPECT_TRUE(payloadIs(*r, {6, 'b', 'e', 'n', 'c', 'h', 0}));
}

}  // namespace
}  // namespace zeda::sim
