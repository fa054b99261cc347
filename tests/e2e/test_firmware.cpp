// zeda-cli's firmware update against simulated devices over a veth link: each
// firmware path (boot-loader blocks, TFTP, file upload), also under datagram
// loss, always checking the image the device received byte for byte and the
// device's configurations and server after the update against those before.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/test_firmware_support.h"

namespace zeda::e2e {
namespace {

struct PathCase {
    const char* name;
    const char* model;
    int drop;                        // percent of datagrams lost, both ways
    std::size_t size;                // of the image
    const char* configs;             // fleet fields of the configurations
    const char* path;                // how the simulator saw the image arrive
    std::vector<const char*> steps;  // lines the update must print
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

// The models outside the block family save no configurations, so theirs are
// given as permanent values, which a restart keeps.
const std::vector<PathCase> kPaths = {
    {"BlocksVtR1",
     "VT-R1",
     0,
     16 * 1024 + 40,  // the 40-byte tail is never sent
     "cfg3=77/8 cfg5=30/30 cfg9=1/0",
     "blocks",
     {"[1] Salvando configurações... ok", "[2] Invocando bootloader... ok", "[3] Atualizando firmware... ok",
      "[4] Resetando o equipamento... ok", "[5] Restaurando configurações... ok"}},
    {"TftpVtR3",
     "VT-R3",
     0,
     64 * 1024 + 40,
     "cfg3=9/9 cfg5=31/31",
     "tftp",
     {"[1] Salvando configurações... ok: Não necessário", "[2] Invocando bootloader... ok",
      "[3] Atualizando firmware... ok", "[5] Restaurando configurações... ok: Não necessário"}},
    {"UploadOrim40",
     "ORIM40",
     0,
     64 * 1024 + 40,
     "cfg3=9/9 cfg18=2/2",
     "file",
     {"[1] Salvando configurações... ok", "[2] Invocando bootloader... ok: Não necessário",
      "[3] Atualizando firmware... ok", "[5] Restaurando configurações... ok"}},
    {"BlocksVtR1WithLoss",
     "VT-R1",
     5,
     4 * 1024,  // a lost block or answer costs the protocol's 3-second wait
     "cfg3=77/8 cfg5=30/30",
     "blocks",
     {"[3] Atualizando firmware... ok", "[5] Restaurando configurações... ok"}},
    {"TftpVtR3WithLoss",
     "VT-R3",
     5,
     16 * 1024,
     "cfg3=9/9",
     "tftp",
     {"[3] Atualizando firmware... ok", "[5] Restaurando configurações... ok: Não necessário"}},
    {"UploadOrim40WithLoss",
     "ORIM40",
     5,
     32 * 1024,
     "cfg3=9/9",
     "file",
     {"[3] Atualizando firmware... ok", "[5] Restaurando configurações... ok"}},
};

// The simulator's drop fault spares its TFTP server: TFTP datagrams (all but
// the protocol's port 5546) are lost on arrival, on both sides of the link.
// Dropping at the sender's output hook would fail its send instead.
void LoseTftpDatagrams(const DeviceNamespace& ns, int percent)
{
    const std::string rule = "'meta l4proto udp udp sport != 5546 udp dport != 5546 numgen random mod 100 < " +
                             std::to_string(percent) + " drop'";
    std::string inDevices;
    for (const auto& word : ns.Inside({"/usr/sbin/nft"}))
        inDevices += word + " ";
    for (const std::string& nft : {std::string("/usr/sbin/nft "), inDevices}) {
        Shell(nft + "add table inet zeda_loss && " + nft +
              "add chain inet zeda_loss in '{ type filter hook input priority 0; }' && " + nft +
              "add rule inet zeda_loss in " + rule);
    }
}

class FirmwarePathTest : public FirmwareTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(FirmwarePathTest, TheDeviceGetsTheImageAndKeepsItsSettings)
{
    const PathCase& c = GetParam();
    const std::string serial = "7:1:0:1";
    SimulatedFleet fleet({Format("ip=%s serial=%s model=%s version=1.00.31 %s %s drop=%d",
                                 {kDevice, serial, c.model, c.configs, kServer, c.drop})},
                         {}, &m_ns);
    ForgetSavedConfiguration(serial);
    if (c.drop > 0) LoseTftpDatagrams(m_ns, c.drop);
    const std::string image = m_folder.Path("fw.bin");
    MakeFirmware(image, "1.00.40", c.model, c.size);
    const DeviceSettings before = ReadSettings(fleet);

    CommandResult r = Cli({"firmware", kDevice, "--file", image, "--yes", "--verbose"}, std::chrono::minutes(4));
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ExpectInOrder(r.out, c.steps);
    EXPECT_NE(r.out.find("Atualizado com sucesso. Versão: 1.00.40"), std::string::npos) << r.out;

    // The block path sends whole 128-byte blocks only.
    const std::string sent = ReadWholeFile(image);
    const std::string expected = std::string(c.path) == "blocks" ? sent.substr(0, sent.size() / 128 * 128) : sent;
    EXPECT_TRUE(ReceivedFirmware(fleet) == expected) << "the device received another image";
    const std::string shown = fleet.Control(std::string("show ") + kDevice + " firmware");
    EXPECT_NE(shown.find(std::string("path=") + c.path), std::string::npos) << shown;
    EXPECT_NE(shown.find("outcome=installed"), std::string::npos) << shown;

    // With the drop fault lifted, so the reads themselves cannot fail.
    fleet.Control(std::string("drop ") + kDevice + " 0");
    const DeviceSettings after = ReadSettings(fleet);
    EXPECT_EQ(after.configs, before.configs);
    EXPECT_EQ(after.server, before.server);
    EXPECT_NE(after.server.find(kServerShown), std::string::npos) << after.server;
    EXPECT_EQ(after.version, "1.00.40");
}

INSTANTIATE_TEST_SUITE_P(Paths, FirmwarePathTest, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zeda::e2e
