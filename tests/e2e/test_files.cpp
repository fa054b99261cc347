// zeda-cli's device file commands against a simulated device with a file
// system: an upload and download round trip byte for byte, the listing,
// renaming and deleting, a file the device does not have, the base rebuild
// and the LC generation, and a device without a file system.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/test_firmware_support.h"

namespace zeda::e2e {
namespace {

std::string RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (auto& c : out)
        c = static_cast<char>(gen() & 0xFF);
    return out;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Name -> size of a `files ls` in JSON.
std::map<std::string, std::string> Listing(const std::string& addr)
{
    CommandResult r = Cli({"--format", "json", "files", "ls", addr});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::map<std::string, std::string> out;
    for (const auto& o : JsonObjects(r.out))
        out[JsonValue(o, "name")] = JsonValue(o, "size");
    return out;
}

class FilesTest : public FirmwareTest {};

TEST_F(FilesTest, FilesGoUpAndComeBackUnchanged)
{
    SimulatedFleet fleet({Format("ip=%s serial=7:6:0:1 model=ORIM40 version=1.00.37f1 %s", {kDevice, kServer})}, {},
                         &m_ns);
    const std::string dev = kDevice;
    // Several pieces of 1024 bytes, the last one short, and a file of one byte.
    const std::string big = RandomBytes(20 * 1024 + 77, 1);
    WriteFile(m_folder.Path("big.bin"), big);
    WriteFile(m_folder.Path("one"), "x");

    CommandResult put = Cli({"files", "put", dev, m_folder.Path("big.bin"), "LP"});
    ASSERT_EQ(put.exitCode, 0) << put.out << put.err;
    EXPECT_NE(put.out.find("(20557 bytes)"), std::string::npos) << put.out;
    ASSERT_EQ(Cli({"files", "put", dev, m_folder.Path("one")}).exitCode, 0);
    // What the device stored, read on its own side.
    ASSERT_EQ(fleet.Control("file " + dev + " get LP " + m_folder.Path("stored")), "ok 20557");
    EXPECT_TRUE(ReadWholeFile(m_folder.Path("stored")) == big);

    // A file the device has of its own comes down unchanged.
    const std::string own = RandomBytes(5000, 2);
    WriteFile(m_folder.Path("own"), own);
    ASSERT_EQ(fleet.Control("file " + dev + " put DL " + m_folder.Path("own")), "ok 5000");
    CommandResult get = Cli({"files", "get", dev, "DL", m_folder.Path("back")});
    ASSERT_EQ(get.exitCode, 0) << get.out << get.err;
    EXPECT_TRUE(ReadWholeFile(m_folder.Path("back")) == own);
    ASSERT_EQ(Cli({"files", "get", dev, "one", m_folder.Path("one-back")}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(m_folder.Path("one-back")), "x");

    auto listing = Listing(dev);
    EXPECT_EQ(listing, (std::map<std::string, std::string>{{"DL", "5000"}, {"LP", "20557"}, {"one", "1"}}));

    // Rename and delete, each seen by the next listing.
    CommandResult mv = Cli({"files", "mv", dev, "LP", "NP"});
    ASSERT_EQ(mv.exitCode, 0) << mv.err;
    CommandResult rm = Cli({"files", "rm", dev, "one"});
    ASSERT_EQ(rm.exitCode, 0) << rm.err;
    EXPECT_NE(rm.out.find("Arquivo \"one\" excluído."), std::string::npos) << rm.out;
    EXPECT_EQ(Listing(dev), (std::map<std::string, std::string>{{"DL", "5000"}, {"NP", "20557"}}));

    // Every command closed its session.
    const std::string files = fleet.Control("show " + dev + " files");
    EXPECT_NE(files.find("session=closed"), std::string::npos) << files;
}

TEST_F(FilesTest, AMissingFileIsAnErrorAndLeavesTheLocalFileAlone)
{
    SimulatedFleet fleet({Format("ip=%s serial=7:6:0:2 model=VT-R3 version=1.00.37f1", {kDevice}),
                          Format("ip=10.250.1.2 serial=7:6:0:3 model=VT-R1 version=1.00.37f1", {})},
                         {}, &m_ns);
    WriteFile(m_folder.Path("kept"), "old content");
    CommandResult get = Cli({"files", "get", kDevice, "ZZ", m_folder.Path("kept")});
    EXPECT_EQ(get.exitCode, 1) << get.out << get.err;
    EXPECT_NE(get.err.find("o equipamento não tem o arquivo \"ZZ\""), std::string::npos) << get.err;
    EXPECT_EQ(ReadWholeFile(m_folder.Path("kept")), "old content");

    EXPECT_EQ(Cli({"files", "rm", kDevice, "ZZ"}).exitCode, 1);
    EXPECT_EQ(Cli({"files", "mv", kDevice, "ZZ", "YY"}).exitCode, 1);

    CommandResult noFs = Cli({"files", "ls", "10.250.1.2"});
    EXPECT_EQ(noFs.exitCode, 1);
    EXPECT_NE(noFs.err.find("o VT-R1 não tem sistema de arquivos"), std::string::npos) << noFs.err;
}

TEST_F(FilesTest, BaseRebuildAndLcGenerationRunToTheirEnd)
{
    // Listing format 0: two-character names and no times.
    SimulatedFleet fleet({Format("ip=%s serial=7:6:0:4 model=Helion version=1.00.37f1 listing=0 lc=5/1", {kDevice})},
                         {}, &m_ns);
    const std::string dev = kDevice;
    WriteFile(m_folder.Path("LP"), RandomBytes(3000, 3));
    ASSERT_EQ(Cli({"files", "put", dev, m_folder.Path("LP"), "NP"}).exitCode, 0);

    CommandResult rebuild = Cli({"files", "rebuild", dev});
    EXPECT_EQ(rebuild.exitCode, 0) << rebuild.out << rebuild.err;
    CommandResult incremental = Cli({"files", "rebuild", dev, "--incremental"});
    EXPECT_EQ(incremental.exitCode, 0) << incremental.out << incremental.err;

    CommandResult lc = Cli({"files", "lc", dev, "--lc-format", "1"});
    ASSERT_EQ(lc.exitCode, 0) << lc.out << lc.err;
    EXPECT_NE(lc.out.find("4 templates, 1 erros (100%)"), std::string::npos) << lc.out;

    const std::string files = fleet.Control("show " + dev + " files");
    EXPECT_NE(files.find(" bases=2 lc=1 "), std::string::npos) << files;
    EXPECT_NE(files.find("session=closed"), std::string::npos) << files;
    CommandResult ls = Cli({"--format", "json", "files", "ls", dev});
    ASSERT_EQ(ls.exitCode, 0) << ls.err;
    EXPECT_EQ(Listing(dev), (std::map<std::string, std::string>{{"LC", std::to_string(6 + 5)}, {"NP", "3000"}}));
    EXPECT_EQ(ls.out.find("modified"), std::string::npos) << ls.out;
}

}  // namespace
}  // namespace zeda::e2e
