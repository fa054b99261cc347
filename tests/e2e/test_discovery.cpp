// zeda-cli discover against simulated devices over real UDP: on the devices'
// own port across a veth link with no default route, and on an extra port on
// loopback.

#include <gtest/gtest.h>

#include <map>

#include "tests/e2e/Fleet.h"

namespace zeda::e2e {
namespace {

// Runs discover against simulated devices and checks its JSON, its table and its exit codes.
// bySerial turns the JSON output into a map from serial to the text of that device's object, from
// which the tests read single fields with JsonValue. Fleets given the fixture's namespace sit
// across the link and are found on port 5546, while the one started without it answers on loopback
// at its own port. The fleets are locals of the test body, so they stay up while the commands run;
// the usage test needs none.
std::map<std::string, std::string> bySerial(const std::string& json)
{
    // Objects with the same serial collapse into the last one, so the size checks in the tests
    // count different serials, not listed entries.
    std::map<std::string, std::string> out;
    for (const auto& o : JsonObjects(json)) out[JsonValue(o, "serial")] = o;
    return out;
}

class DiscoveryTest : public ::testing::Test {
protected:
    DeviceNamespace m_ns{"10.250.0.1/16", {"10.250.1.1/16", "10.250.1.2/16", "10.250.1.3/16", "10.250.1.4/16",
                                           "10.250.1.5/16"}};
};

TEST_F(DiscoveryTest, ListsApplicationBootLoaderAndProtectedDevicesWithEveryColumn)
{
    // The first device sets nearly every field; the others each bring a special case. The dashed
    // serial is hexadecimal: 0929 is 2345, 1A85 is 6789 and 0100 is 256, so it must be listed as
    // 1:2345:6789:256.
    SimulatedFleet fleet(
        {
            "ip=10.250.1.1 serial=1:2345:6789:7 model=VT-R3 version=1.00.31 hw=2 bootloader=7 cpu=5 "
            "mask=255.255.0.0 gateway=10.250.0.254 server=10.250.0.1 mac=00:0a:0b:0c:0d:0e",
            "ip=10.250.1.2 serial=0001-0929-1A85-0100 model=ORIM40 version=1.00.30 cpu=7",
            "ip=10.250.1.3 serial=1:2:3:4 model=PAXEL mode=boot bootloader=4 cpu=2 hw=3",
            "ip=10.250.1.4 serial=9:9:9:9 model=TIRSO version=1.00.37f1 password=abc",
            "ip=10.250.1.5 serial=5:5:5:5 model=Helion silent=yes",
        },
        {}, &m_ns);

    CommandResult r = RunCommand({CliPath(), "--format", "json", "discover"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto devices = bySerial(r.out);
    // Five devices run and four are listed. The count comes before the lookups below because
    // operator[] adds an empty entry for a serial that is not there.
    ASSERT_EQ(devices.size(), 4u) << r.out;
    EXPECT_EQ(devices.count("5:5:5:5"), 0u) << "a silent device must not be listed";

    // The reference stays valid through the later lookups, since a std::map does not move its
    // entries when it grows.
    const std::string& vtr3 = devices["1:2345:6789:7"];
    std::map<std::string, std::string> expected = {
        {"model", "3"},         {"model_name", "VT-R3"},      {"version", "1.00.31"},
        {"ip", "10.250.1.1"},   {"port", "5546"},             {"mac", "00:0a:0b:0c:0d:0e"},
        {"hw_version", "2"},    {"bl_version", "7"},          {"cpu", "5"},
        {"cpu_name", "AT91SAM9g20"}, {"server", "10.250.0.1"}, {"mask", "255.255.0.0"},
        {"gateway", "10.250.0.254"}, {"boot_loader", "false"}, {"secure_answer", "true"},
        {"default_key", "true"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(JsonValue(vtr3, key), value) << key;

    // The hexadecimal serial form is listed in its colon form.
    EXPECT_EQ(JsonValue(devices["1:2345:6789:256"], "model_name"), "ORIM40");
    EXPECT_EQ(JsonValue(devices["1:2345:6789:256"], "cpu_name"), "OrangePi One");

    // In its boot loader the device configured as PAXEL is listed as VT-R1 and without an
    // application version; only the boot loader's own version is known.
    const std::string& boot = devices["1:2:3:4"];
    EXPECT_EQ(JsonValue(boot, "boot_loader"), "true");
    EXPECT_EQ(JsonValue(boot, "model_name"), "VT-R1");
    EXPECT_EQ(JsonValue(boot, "version"), "---");
    EXPECT_EQ(JsonValue(boot, "bl_version"), "4");

    // A password does not stop the secure answer; default_key is what tells this device from the
    // unprotected one above, which has true in both fields.
    const std::string& prot = devices["9:9:9:9"];
    EXPECT_EQ(JsonValue(prot, "secure_answer"), "true");
    EXPECT_EQ(JsonValue(prot, "default_key"), "false");
}

TEST_F(DiscoveryTest, FindsDevicesOnAnExtraPortBesideTheDevicesPort)
{
    SimulatedFleet linked({"ip=10.250.1.1 serial=1:1:1:1 model=VT-R1 version=1.00.31"}, {}, &m_ns);
    // One specification with count=3 makes three devices, with serials 2:0:0:1 to 2:0:0:3; with
    // the linked one that gives the four expected below.
    SimulatedFleet loopback({"ip=127.0.0.2 count=3 serial=2:0:0:1 model=VT-Gate version=1.00.36"}, {"--port", "5600"});

    // The extra port adds to the devices' port and does not replace it: the linked device must
    // still be found on 5546. The network option covers the loopback addresses.
    CommandResult r = RunCommand({CliPath(), "--port", "5600", "--network", "127.0.0.0/8", "--format", "json", "discover"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto devices = bySerial(r.out);
    ASSERT_EQ(devices.size(), 4u) << r.out;
    EXPECT_EQ(JsonValue(devices["1:1:1:1"], "port"), "5546");
    for (const char* s : {"2:0:0:1", "2:0:0:2", "2:0:0:3"}) {
        EXPECT_EQ(JsonValue(devices[s], "port"), "5600") << s;
        EXPECT_EQ(JsonValue(devices[s], "default_key"), "true") << s;
    }

    // The table shows the address text with the port for those devices.
    CommandResult table = RunCommand({CliPath(), "--port", "5600", "--network", "127.0.0.0/8", "discover"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_NE(table.out.find("127.0.0.2:5600"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("4 equipamento(s)"), std::string::npos) << table.out;
}

TEST_F(DiscoveryTest, OldFirmwareIsListedWithoutItsProbeAnswer)
{
    // Firmware below 1.00.31 is reported on its three clear answers; newer
    // firmware that ignores the probe still appears in the final report.
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:1 version=1.00.30 probe=no",
                          "ip=10.250.1.2 serial=1:0:0:2 version=1.00.31 probe=no"},
                         {}, &m_ns);
    CommandResult r = RunCommand({CliPath(), "--format", "json", "discover"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto devices = bySerial(r.out);
    ASSERT_EQ(devices.size(), 2u) << r.out;
    // Both versions must look the same here. With no probe answer, default_key is false although
    // neither device was given a password.
    for (const auto& [serial, o] : devices) {
        EXPECT_EQ(JsonValue(o, "secure_answer"), "false") << serial;
        EXPECT_EQ(JsonValue(o, "default_key"), "false") << serial;
    }
}

TEST(CliUsage, BadArgumentsExitWithTwo)
{
    // In order: a bad option value, an unknown command, an invalid address and a port above 65535.
    // Each must be refused with a message on stderr.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--format", "xml", "discover"}, {"nonsense"}, {"notifications", "10.0.0.300"}, {"--port", "70000"}}) {
        std::vector<std::string> argv = {CliPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        CommandResult r = RunCommand(argv);
        EXPECT_EQ(r.exitCode, 2) << args.front();
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
}  // namespace zeda::e2e
