// zeda-cli config compare: configurations 1..16 of several devices side by
// side in the three output forms, with a device that does not answer.

#include <gtest/gtest.h>

#include <sstream>

#include "tests/e2e/Fleet.h"

namespace zeda::e2e {
namespace {

// Splits on "\n" and drops it, so a final line break adds no empty element: "a\nb\n" gives two
// lines, and an empty text gives none. The row counts below rely on this.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class CliCompareTest : public ::testing::Test {
protected:
    // Built anew for each test, before its body runs. The fleet is a local of the body, so the
    // simulator is stopped before the namespace it runs in is released.
    DeviceNamespace m_ns{"10.250.0.1/16", {"10.250.1.1/16", "10.250.1.2/16", "10.250.1.3/16"}};
};

TEST_F(CliCompareTest, DevicesSideBySideWithTheUnreadOneEmpty)
{
    // Configuration 5 is equal on the first two devices and 7 is not, giving one row of each kind.
    // The third device is silent but has an address, so it is a device that fails to answer, not a
    // bad argument.
    SimulatedFleet fleet({"ip=10.250.1.1 serial=1:0:0:1 model=VT-R1 cfg5=30 cfg7=4 server=10.250.0.99",
                          "ip=10.250.1.2 serial=1:0:0:2 model=VT-R3 cfg5=30 cfg7=5",
                          "ip=10.250.1.3 serial=1:0:0:3 silent=yes"},
                         {}, &m_ns);

    CommandResult csv =
        Cli({"--timeout", "300", "config", "compare", "10.250.1.1", "10.250.1.2", "10.250.1.3", "--format", "csv"});
    // One unread device turns the exit code to 1, yet the rows of the other two are still written
    // to stdout.
    EXPECT_EQ(csv.exitCode, 1);
    EXPECT_NE(csv.err.find("ERRO 10.250.1.3: "), std::string::npos) << csv.err;
    const std::vector<std::string> rows = Lines(csv.out);
    // One heading and sixteen configurations, so rows[n] is configuration n.
    ASSERT_EQ(rows.size(), 17u) << csv.out;
    EXPECT_EQ(rows[0], "config,name,10.250.1.1,10.250.1.2,10.250.1.3");
    // The comma at the end opens the empty cell of the silent device.
    EXPECT_EQ(rows[5], "5,Tempo heartbeat,30,30,");
    EXPECT_EQ(rows[7], "7,Tempo resp. notif.,4,5,");
    // The server the first device had is back.
    EXPECT_NE(fleet.Control("show 10.250.1.1 net").find("server0=10.250.0.99/"), std::string::npos);

    CommandResult json = Cli({"--format", "json", "config", "compare", "10.250.1.1", "10.250.1.2:5546"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::vector<std::string> objects = Lines(json.out);
    // No heading here, so the index is one less than the number: objects[4] is configuration 5.
    // The second device is keyed as it was typed, with its port.
    ASSERT_EQ(objects.size(), 16u) << json.out;
    EXPECT_EQ(objects[4], "{\"config\": 5, \"name\": \"Tempo heartbeat\", \"values\": {\"10.250.1.1\": 30, "
                          "\"10.250.1.2:5546\": 30}, \"differs\": false}");
    EXPECT_EQ(objects[6], "{\"config\": 7, \"name\": \"Tempo resp. notif.\", \"values\": {\"10.250.1.1\": 4, "
                          "\"10.250.1.2:5546\": 5}, \"differs\": true}");

    CommandResult unread = Cli({"--timeout", "300", "--format", "json", "config", "compare", "10.250.1.3"});
    EXPECT_EQ(unread.exitCode, 1);
    // An unread value is null and does not count as a difference.
    EXPECT_NE(unread.out.find("\"values\": {\"10.250.1.3\": null}, \"differs\": false}"), std::string::npos)
        << unread.out;

    // The table marks the rows that differ.
    CommandResult table = Cli({"config", "compare", "10.250.1.1", "10.250.1.2"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    const std::vector<std::string> lines = Lines(table.out);
    ASSERT_EQ(lines.size(), 17u) << table.out;
    EXPECT_EQ(lines[7].substr(0, 1), "*") << lines[7];
    EXPECT_NE(lines[7].find("4 (0004)"), std::string::npos) << lines[7];
    EXPECT_EQ(lines[5].substr(0, 1), " ") << lines[5];

    // Exit code 2 stands for refused arguments, here a device named twice and then an unknown
    // format; 1 is left for devices that fail.
    EXPECT_EQ(Cli({"config", "compare", "10.250.1.1", "10.250.1.1"}).exitCode, 2);
    EXPECT_EQ(Cli({"config", "compare", "10.250.1.1", "--format", "xml"}).exitCode, 2);
}

}  // namespace
}  // namespace zeda::e2e
