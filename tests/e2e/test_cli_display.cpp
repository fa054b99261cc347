// zeda-cli's display, PIN, remote keypad and table commands against simulated
// devices over a veth link: what reaches the device is read back through the
// simulator's control channel, and a device without the feature is refused
// before anything is changed.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/Fleet.h"

namespace zeda::e2e {
namespace {

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The fixture is built anew for each test, so the link starts empty. The fleets are locals of the
// test bodies and are destroyed before m_ns, whose addresses they use.
class CliDisplayTest : public ::testing::Test {
protected:
    DeviceNamespace m_ns{"10.250.0.1/16", {"10.250.1.1/16", "10.250.1.2/16", "10.250.1.3/16"}};
};

TEST_F(CliDisplayTest, APosTerminalTakesColoursActiveDisplayCalibrationAndStoredImages)
{
    // Configurations 19 and 20 start with A and 5 in their top digit, bits the colours do not use,
    // so a write that clobbers them shows up below.
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:1 model=PAXEL version=1.00.37a1-POS cfg18=0x00FF cfg19=0xA123 "
                          "cfg20=0x5FFF",
                          "ip=10.250.1.2 serial=1:0:0:2 model=PAXEL version=1.00.37a1"},
                         {}, &m_ns);
    const std::string pos = "10.250.1.1";

    CommandResult set = Cli({"display", "colours", "set", pos, "#FF0000", "403020"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const std::string configs = fleet.Control("show 10.250.1.1 configs");
    // Each colour keeps the upper four bits of a channel, red in the lowest digit and blue in the
    // highest: #FF0000 becomes 00F and 403020 becomes 234. The top digits A and 5 survive, giving
    // 0xA00F and 0x5234.
    EXPECT_TRUE(Has(configs, "19=0xA00F/")) << configs;
    EXPECT_TRUE(Has(configs, "20=0x5234/")) << configs;
    CommandResult colours = Cli({"--format", "json", "display", "colours", "get", pos});
    ASSERT_EQ(colours.exitCode, 0) << colours.err;
    // Four bits per channel come back with a zero low digit, so the FF that was set reads as F0.
    EXPECT_EQ(JsonValue(colours.out, "text"), "#F00000");
    EXPECT_EQ(JsonValue(colours.out, "background"), "#403020");

    ASSERT_EQ(Cli({"display", "active", "set", pos, "customer"}).exitCode, 0);
    // The starting 0x00FF becomes 0x00C2: the two upper bits of the byte are kept while the lower
    // ones change.
    EXPECT_TRUE(Has(fleet.Control("show 10.250.1.1 configs"), "18=0x00C2/"));
    CommandResult active = Cli({"--format", "json", "display", "active", "get", pos});
    EXPECT_EQ(JsonValue(active.out, "active"), "customer") << active.out << active.err;

    ASSERT_EQ(Cli({"display", "calibrate", pos}).exitCode, 0);
    ASSERT_EQ(Cli({"display", "image", pos, "logo.bmp", "--x", "3", "--y", "4", "--time", "500"}).exitCode, 0);
    const std::string messages = fleet.Control("show 10.250.1.1 messages");
    EXPECT_TRUE(Has(messages, "calibrations=1")) << messages;
    // The position stands before the equals sign and the time after the slash. The text is the
    // bytes 1B 01 followed by logo.bmp in ASCII, 6C being the l and 70 the p.
    EXPECT_TRUE(Has(messages, "3,4=1B016C6F676F2E626D70/500/")) << messages;

    // The same model without the POS firmware has none of it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"display", "colours", "get", "10.250.1.2"},
          std::vector<std::string>{"display", "active", "set", "10.250.1.2", "both"},
          std::vector<std::string>{"display", "calibrate", "10.250.1.2"}}) {
        CommandResult refused = Cli(args);
        EXPECT_EQ(refused.exitCode, 2) << args[1];
        EXPECT_TRUE(Has(refused.err, "POS")) << refused.err;
    }
    // The exit codes alone would not show that nothing was sent, so the refused device's own state
    // is read as well.
    EXPECT_TRUE(Has(fleet.Control("show 10.250.1.2 messages"), "calibrations=0"));
    EXPECT_TRUE(Has(fleet.Control("show 10.250.1.2 configs"), "18=0x0001/"));
}

TEST_F(CliDisplayTest, TheInputFieldIsDefinedItsDefaultsSavedAndReadBack)
{
    // Configuration 13 starts as 0x0203 so that the 0x0501 expected after the save cannot be a
    // leftover.
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:1 model=VT-R1 version=1.00.31 cfg13=0x0203/0x0203",
                          "ip=10.250.1.2 serial=1:0:0:2 model=ORIM40 version=1.00.36a1"},
                         {}, &m_ns);
    CommandResult set = Cli({"display", "field", "set", "10.250.1.1", "--size", "12", "--time1", "30", "--initial",
                             "42", "--flags", "1a0", "--save-default"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    // The flags are read as hexadecimal without a prefix, and the initial text 42 arrives as its
    // ASCII bytes 34 32. Line and column were not given and come out as 5 and 1.
    EXPECT_EQ(fleet.Control("show 10.250.1.1 edit"),
              "ok column=1 line=5 size=12 reserved=0 time1=30 time2=0 flags=0x01A0 initial=3432");
    const std::string configs = fleet.Control("show 10.250.1.1 configs");
    for (const char* saved : {"12=0x01A0/0x01A0", "13=0x0501/0x0501", "14=0x000C/0x000C", "15=0x001E/0x001E"})
        EXPECT_TRUE(Has(configs, saved)) << saved << "\n" << configs;

    CommandResult get = Cli({"--format", "json", "display", "field", "get", "10.250.1.1", "--default"});
    ASSERT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(JsonValue(get.out, "line"), "5");
    EXPECT_EQ(JsonValue(get.out, "column"), "1");
    EXPECT_EQ(JsonValue(get.out, "size"), "12");

    // A larger model gets the field only from firmware 1.00.36w9.
    CommandResult old = Cli({"display", "field", "set", "10.250.1.2"});
    EXPECT_EQ(old.exitCode, 2);
    EXPECT_EQ(fleet.Control("show 10.250.1.2 edit"), "ok edit=none");
}

TEST_F(CliDisplayTest, PinsKeypadAndTables)
{
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:1 model=VT-R1 version=1.00.31"}, {}, &m_ns);
    const std::string dev = "10.250.1.1";

    ASSERT_EQ(Cli({"pin", "set", dev, "2", "9876"}).exitCode, 0);
    CommandResult pin = Cli({"--format", "json", "pin", "get", dev, "2"});
    ASSERT_EQ(pin.exitCode, 0) << pin.err;
    EXPECT_EQ(JsonValue(pin.out, "pin"), "9876");
    ASSERT_EQ(Cli({"pin", "send", dev, "55"}).exitCode, 0);
    EXPECT_EQ(Cli({"pin", "set", dev, "4", "1"}).exitCode, 2);

    // Each key is typed, then the screen asked for.
    ASSERT_EQ(Cli({"keypad", dev, "7<*#"}).exitCode, 0);
    const std::string pins = fleet.Control("show 10.250.1.1 pins");
    EXPECT_TRUE(Has(pins, "2=9876 ")) << pins;
    // The two 35 bytes come from the earlier pin send of 55. The keys then add 37 for 7, 4C for <,
    // 08 for * and 0A for #. Four keys give four refreshes, so the pin send caused none.
    EXPECT_TRUE(Has(pins, "typed=3535374C080A refreshes=4")) << pins;
    // A bad key anywhere sends nothing.
    EXPECT_EQ(Cli({"keypad", dev, "12x"}).exitCode, 2);
    // The 1 and 2 ahead of the bad x are valid, so an unchanged count shows that the whole string
    // is checked before the first key goes out.
    EXPECT_TRUE(Has(fleet.Control("show 10.250.1.1 pins"), "refreshes=4"));

    ScratchFolder folder;
    const std::string file = folder.Path("tabela.bin");
    // The explicit length 5 keeps the zero byte and what follows it; a plain literal would end
    // after two bytes. The temporary stream closes at the end of the statement, so the file is
    // complete before the command reads it.
    std::ofstream(file, std::ios::binary) << std::string("\x01\x02\x00\xFF\x10", 5);
    CommandResult table = Cli({"table", dev, "3", file});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    const std::string tables = fleet.Control("show 10.250.1.1 tables");
    EXPECT_TRUE(Has(tables, "count=1 3=010200FF10")) << tables;
    CommandResult missing = Cli({"table", dev, "4", folder.Path("nenhum.bin")});
    EXPECT_EQ(missing.exitCode, 2);
    // The trailing space makes the count exactly 1, so table 3 is still the only one stored.
    EXPECT_TRUE(Has(fleet.Control("show 10.250.1.1 tables"), "count=1 "));
}

}  // namespace
}  // namespace zeda::e2e
