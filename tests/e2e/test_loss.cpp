// Every ordinary zeda-cli operation with the console's default settings on a
// link that loses 10% of the protocol's datagrams in each direction and
// duplicates 5% of those sent (nftables in both namespaces): each must end
// well, move its bytes exactly and leave the device's settings as expected.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/test_firmware_support.h"

namespace zeda::e2e {
namespace {

const char* const kBlocksDevice = "10.250.1.1";  // firmware by boot-loader blocks
const char* const kFilesDevice = "10.250.1.2";   // file channel and firmware by upload

// Loss on arrival and duplication on departure of the protocol's datagrams,
// in the namespace the words of `nft` run in.
void LoseAndDuplicate(const std::string& nft)
{
    Shell(nft + "add table ip zeda_loss && " + nft +
          "add chain ip zeda_loss in '{ type filter hook input priority 0; }' && " + nft +
          "add rule ip zeda_loss in udp dport 5546 numgen random mod 100 '<' 10 drop && " + nft +
          "add chain ip zeda_loss out '{ type filter hook output priority 0; }' && " + nft +
          "add rule ip zeda_loss out udp dport 5546 numgen random mod 100 '<' 5 dup to ip daddr");
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Sample(std::size_t size)
{
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return s;
}

class LossTest : public FirmwareTest {
protected:
    void SetUp() override
    {
        LoseAndDuplicate("/usr/sbin/nft ");
        std::string inDevices;
        for (const auto& word : m_ns.Inside({"/usr/sbin/nft"}))
            inDevices += word + " ";
        LoseAndDuplicate(inDevices);
    }

    // Runs one operation; it must succeed and print `out`.
    CommandResult Run(const std::vector<std::string>& args, const std::string& out = "",
                      std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        CommandResult r = Cli(args, timeout);
        EXPECT_EQ(r.exitCode, 0) << args[0] << " " << args[1] << ": " << r.out << r.err;
        EXPECT_NE(r.out.find(out), std::string::npos) << args[0] << " " << args[1] << ":\n" << r.out;
        return r;
    }

    // The simulator's "show DEV SECTION" holds `shown`.
    void ExpectShown(SimulatedFleet& fleet, const std::string& dev, const std::string& section,
                     const std::string& shown)
    {
        const std::string s = fleet.Control("show " + dev + (section.empty() ? "" : " " + section));
        EXPECT_NE(s.find(shown), std::string::npos) << section << ": " << s;
    }
};

TEST_F(LossTest, EveryOperationEndsWellWithTheDefaults)
{
    SimulatedFleet fleet({Format("ip=%s serial=7:1:0:41 model=VT-R1 version=1.00.31 cfg3=77/8 cfg5=30/30 %s",
                                 {kBlocksDevice, kServer}),
                          Format("ip=%s serial=7:1:0:42 model=Helion version=1.00.37f1 status2=0x12 cfg3=9/9 "
                                 "opt.Language=pt %s",
                                 {kFilesDevice, kServer})},
                         {}, &m_ns);
    ForgetSavedConfiguration("7:1:0:41");
    ForgetSavedConfiguration("7:1:0:42");
    const std::string dev = kFilesDevice;

    CommandResult found = Run({"--format", "json", "discover"});
    EXPECT_EQ(JsonObjects(found.out).size(), 2u) << found.out;
    Run({"info", dev}, "7:1:0:42");
    Run({"status", dev, "2"});
    Run({"config", "set", dev, "5=44", "--permanent"});
    CommandResult config = Run({"--format", "json", "config", "get", dev, "5"});
    EXPECT_EQ(JsonValue(config.out, "value"), "44") << config.out;
    Run({"clock", "set", dev, "2030-01-02T03:04:05"}, "2030-01-02 03:04:0");
    Run({"clock", "get", dev}, "2030-01-02 03:04:0");
    Run({"option", "set", dev, "Language", "en"}, "valor aceito");
    Run({"option", "get", dev, "Language"}, "en");
    ExpectShown(fleet, dev, "options", "Language=en/pt");
    Run({"message", dev, "Olá", "--col", "2", "--line", "3", "--time", "500"});
    ExpectShown(fleet, dev, "messages", "2,3=4F6CC3A1/500/on");
    Run({"relay", dev, "3", "on"});
    ExpectShown(fleet, dev, "outputs", "d3=1,0,0,1");

    Run({"key", "set", dev, "Sénha-1"});
    ExpectShown(fleet, dev, "", " key=own ");
    CommandResult protectedRead = Run({"--password", "Sénha-1", "--format", "json", "config", "get", dev, "5"});
    EXPECT_EQ(JsonValue(protectedRead.out, "value"), "44") << protectedRead.out;
    Run({"--password", "Sénha-1", "key", "clear", dev});
    ExpectShown(fleet, dev, "", " key=default ");

    const std::string sent = Sample(10 * 1024 + 17);
    WriteFile(m_folder.Path("put.bin"), sent);
    Run({"files", "put", dev, m_folder.Path("put.bin"), "LP"});
    Run({"files", "get", dev, "LP", m_folder.Path("got.bin")});
    EXPECT_TRUE(ReadWholeFile(m_folder.Path("got.bin")) == sent) << "the file came back changed";

    Run({"restart", kBlocksDevice}, "reiniciado");

    // Firmware by blocks and by upload; each device keeps its settings.
    for (const auto& [target, model, size] : {std::tuple{kBlocksDevice, "VT-R1", std::size_t{2048}},
                                              std::tuple{kFilesDevice, "Helion", std::size_t{16 * 1024}}}) {
        SCOPED_TRACE(model);
        const DeviceSettings before = ReadSettings(fleet, target);
        const std::string image = m_folder.Path(std::string("fw-") + model + ".bin");
        MakeFirmware(image, "1.00.40", model, size);
        Run({"firmware", target, "--file", image, "--yes"}, "Atualizado com sucesso. Versão: 1.00.40",
            std::chrono::minutes(4));
        EXPECT_TRUE(ReceivedFirmware(fleet, target) == ReadWholeFile(image)) << "the device received another image";
        const DeviceSettings after = ReadSettings(fleet, target);
        EXPECT_EQ(after.configs, before.configs);
        EXPECT_EQ(after.server, before.server);
        EXPECT_NE(after.server.find(kServerShown), std::string::npos) << after.server;
    }
}

// What --retries repeats, counted in the datagrams the console sends to a
// device that never answers: a read runs again whole, an operation that must
// not run twice repeats only the synchronisation before it. After the last
// try the console asks the device once more to tell the user why it failed;
// that costs the same in every run, so each count is taken against the same
// operation without retries.
class RetryTest : public FirmwareTest {};

TEST_F(RetryTest, ReadsRunAgainOtherOperationsOnlyTheirSynchronisation)
{
    SimulatedFleet fleet({Format("ip=%s serial=7:1:0:43 model=VT-R1 drop=100", {kDevice})}, {}, &m_ns);
    Shell(Format("/usr/sbin/nft add table ip zeda_count && /usr/sbin/nft add chain ip zeda_count out "
                 "'{ type filter hook output priority 0; }' && /usr/sbin/nft add rule ip zeda_count out ip daddr %s "
                 "udp dport 5546 counter",
                 {kDevice}));
    auto sent = [] {
        const std::string rules = RunCommand({"/usr/sbin/nft", "list", "chain", "ip", "zeda_count", "out"}).out;
        const auto at = rules.find("packets ");
        return at == std::string::npos ? -1 : std::stoi(rules.substr(at + 8));
    };
    auto datagramsOf = [&](const std::vector<std::string>& args) {
        const int before = sent();
        CommandResult r = Cli(args);
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_NE(r.err.find("não respondeu na porta 5546"), std::string::npos) << r.err;
        return sent() - before;
    };
    struct Case {
        std::vector<std::string> args;
        int extra;  // four transmissions per schedule
    };
    const std::vector<Case> cases = {
        {{"info", kDevice}, 4},
        {{"--retries", "2", "info", kDevice}, 8},
        {{"restart", kDevice}, 4},
    };
    const int infoAlone = datagramsOf({"--retries", "0", "info", kDevice});
    const int restartAlone = datagramsOf({"--retries", "0", "restart", kDevice});
    for (const Case& c : cases) {
        const int alone = c.args[c.args.size() - 2] == "info" ? infoAlone : restartAlone;
        EXPECT_EQ(datagramsOf(c.args) - alone, c.extra) << c.args[c.args.size() - 2];
    }
}

}  // namespace
}  // namespace zeda::e2e
