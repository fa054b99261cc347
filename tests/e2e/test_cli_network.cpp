// zeda-cli's network change and notification texts against simulated devices
// over a veth link: an address something already answers on is refused, a
// device reached by its serial number alone moves and is read back there, and
// notifications named at the device come out with the texts the tests
// window's notification page shows.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/e2e/Fleet.h"

namespace zeda::e2e {
namespace {

class CliNetworkTest : public ::testing::Test {
protected:
    // 10.251.0.5 lives on the devices' side behind a route: reachable, but no
    // ARP answer for it reaches the console, as for an address nobody holds.
    CliNetworkTest() { Shell("ip route add 10.251.0.0/16 via 10.250.1.1 dev zc0"); }

    DeviceNamespace m_ns{"10.250.0.1/16", {"10.250.1.1/16", "10.250.1.2/16", "10.251.0.5/32"}};
};

TEST_F(CliNetworkTest, AnAddressInUseIsRefusedAndADeviceFoundBySerialMoves)
{
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:7 model=ORIM40 mask=255.255.0.0",
                          "ip=10.250.1.2 serial=1:0:0:8 model=VT-R1"},
                         {}, &m_ns);

    CommandResult taken = Cli({"set-ip", "10.250.1.1", "10.250.1.2"});
    EXPECT_EQ(taken.exitCode, 1) << taken.out;
    EXPECT_NE(taken.err.find("10.250.1.2"), std::string::npos) << taken.err;
    EXPECT_NE(taken.err.find("--force"), std::string::npos) << taken.err;
    EXPECT_NE(fleet.Control("show 10.250.1.1 net").find("ip=10.250.1.1 "), std::string::npos);

    struct Usage {
        std::vector<std::string> args;
    };
    for (const Usage& u : {Usage{{"set-ip", "broadcast", "10.251.0.5"}},
                           Usage{{"set-ip", "broadcast", "10.251.0.5", "--serial", "1:0:zz:0"}},
                           Usage{{"set-ip", "10.250.1.1", "10.251.0.5/255.255.0.0/10.0.0.300"}}}) {
        CommandResult r = Cli(u.args);
        EXPECT_EQ(r.exitCode, 2) << u.args.back() << ": " << r.err;
    }

    // No device has that serial: nothing moves and the failure names the
    // address the read-back went to.
    CommandResult nobody = Cli({"--timeout", "500", "set-ip", "broadcast", "10.251.0.5", "--serial", "1:0:0:99"});
    EXPECT_EQ(nobody.exitCode, 1) << nobody.err;
    EXPECT_EQ(nobody.err.rfind("10.251.0.5: ", 0), 0u) << nobody.err;

    // Broadcast by serial number: only the device with that serial takes it;
    // the hexadecimal form names the same serial and the read-back agrees.
    CommandResult moved =
        Cli({"set-ip", "broadcast", "10.251.0.5/255.255.0.0/#", "--serial", "0001-0000-0000-0007"});
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    EXPECT_NE(moved.out.find("1:0:0:7: broadcast -> 10.251.0.5"), std::string::npos) << moved.out;
    EXPECT_NE(fleet.Control("show 10.251.0.5 net").find("mask=255.255.0.0 gateway=0.0.0.0"), std::string::npos)
        << fleet.Control("show 10.251.0.5 net");
    EXPECT_NE(fleet.Control("show 10.250.1.2").find("serial=1:0:0:8"), std::string::npos);
}

TEST_F(CliNetworkTest, NotificationsCarryTheRowTexts)
{
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:7 model=ORIM40"}, {}, &m_ns);
    Process cli({CliPath(), "--format", "json", "notifications", "10.250.1.1", "--seconds", "10"});
    // The device reports to the console that synchronised with it.
    std::string first;
    for (int i = 0; i < 100 && first.rfind("ok", 0) != 0; ++i) {
        first = fleet.Control("notify 10.250.1.1 keypad 12%23 3");
        if (first.rfind("ok", 0) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(first.rfind("ok", 0), 0u) << first;
    struct Row {
        const char* command;  // after "notify 10.250.1.1 "
        const char* kind;
        const char* detail;
    };
    const Row rows[] = {
        {nullptr, "Teclado", "\"12#\" (3)"},
        {"keypad %08", "Teclado", "(Anula)"},
        {"card 2 1 - 01020304", "Cartão", "(2-MiFARE) 01020304:"},
        {"card 1 10 4711", "Cartão", "(1-Wiegand) 4711"},
        {"ibutton 1A2B", "IButton", "0000000000001A2B"},
        {"heartbeat", "Heartbeat", "0"},
        {"heartbeat sync", "Heartbeat (sincr.)", "0"},
        {"record 1 61 42 10 3 5", "Registro", "d/h=2000-01-03 01:01:05, tipo=10, pessoa=42, IC=3"},
    };
    for (const Row& row : rows) {
        if (row.command) {
            ASSERT_EQ(fleet.Control(std::string("notify 10.250.1.1 ") + row.command).rfind("ok", 0), 0u)
                << row.command;
        }
        const auto line = cli.ReadLine(std::chrono::seconds(5));
        ASSERT_TRUE(line) << row.kind << ": " << cli.Stderr();
        EXPECT_EQ(JsonValue(*line, "kind"), row.kind) << *line;
        EXPECT_EQ(JsonValue(*line, "detail"), row.detail) << *line;
    }
}

}  // namespace
}  // namespace zeda::e2e
