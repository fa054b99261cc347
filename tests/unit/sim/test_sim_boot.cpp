#include "sim/device/BootLoader.h"

#include "sim/device/Control.h"
#include "sim/device/FirmwareImage.h"
#include "tests/unit/sim/CommandBuilder.h"
#include "tests/unit/sim/SimTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace zeda::sim {
namespace {

using namespace zeda::sim::testing;

struct Verdict {
    std::uint16_t code = 0;
    // Empty when the answer carries no block number, as with finished, refused and aborted. The
    // comparison includes it, so an accepted answer without a number differs from accepted(0).
    std::optional<std::uint16_t> next;
    bool operator==(const Verdict&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Verdict& v)
{
    return os << "code " << v.code << " next " << (v.next ? std::to_string(*v.next) : "-");
}

Bytes imageFor(const std::string& version, std::size_t size, const std::string& model = "VT-R1")
{
    return makeFirmware({version, model, size});
}

class SimBootTest : public ::testing::Test {
protected:
    // The device runs on this clock, so it must be declared first and outlive the device.
    ManualClock clock;
    std::unique_ptr<SimDevice> device;

    void SetUp() override { device = make(); }

    std::unique_ptr<SimDevice> make(std::uint16_t model = 1)
    {
        DeviceProfile p = defaultProfile(ip("10.1.2.3"));
        p.model = model;
        // The version running before any update. A test that still reads it back afterwards knows
        // that nothing was installed.
        p.version = "1.00.31";
        p.mode = DeviceMode::BootLoader;
        return std::make_unique<SimDevice>(p, clock);
    }

    // One block command; nothing when the boot loader stayed quiet.
    std::optional<Verdict> send(std::uint8_t code, ByteSpan image, std::size_t index)
    {
        Bytes d{0x13, 0x00, code, 0x00};
        // The image must hold 128 bytes from index * 128 on, a precondition left to the caller;
        // update() meets it by counting whole blocks.
        const auto from = image.begin() + static_cast<std::ptrdiff_t>(index * 128);
        d.insert(d.end(), from, from + 128);
        const std::vector<Datagram> out = device->receive(d, kConsole);
        if (out.empty()) return std::nullopt;
        EXPECT_EQ(out.size(), 1u);
        auto r = open(out[0].data);
        EXPECT_EQ(r->Tipo, PACOTE_RESPOSTA_BOOT);
        Verdict v{r->Codigo, std::nullopt};
        if (r->Restantes() >= 2) v.next = r->LerU16();
        return v;
    }

    // Sends blocks as the console does: code 1 for block 0, then whatever the
    // boot loader names, until it answers anything but "accepted" or names a
    // block past the whole blocks of the image.
    std::vector<Verdict> update(ByteSpan image)
    {
        std::vector<Verdict> verdicts;
        const std::size_t blocks = image.size() / 128;
        std::size_t k = 0;
        // The limit of 1000 answers ends an update in which the device names the same block
        // forever.
        while (k < blocks && verdicts.size() < 1000) {
            const std::optional<Verdict> v = send(k == 0 ? 1 : 3, image, k);
            if (!v) break;
            verdicts.push_back(*v);
            if (v->code != BOOT_ACEITO) break;
            // k follows the answer and is not counted up here, so the device can have a block sent
            // again by naming it twice. If it names block 0, code 1 is used again.
            k = *v->next;
            // The console's reaction: a block right behind the answer would
            // pass for a duplicate.
            clock.advance(BOOT_DUPLICADO_MS);
        }
        return verdicts;
    }

    std::string version()
    {
        const std::vector<Datagram> out = device->receive(Bytes{0x10, 0x00, 0x01, 0x00}, kConsole);
        if (out.size() != 1) return "(no answer)";
        auto r = open(out[0].data);
        return r->LerTexto();
    }

    // The assertion returns from this helper alone; the calling test goes on after a failure.
    void leave() { ASSERT_EQ(device->receive(Bytes{0x13, 0x00, 0x05, 0x00}, kConsole).size(), 1u); }
};

Verdict accepted(std::uint16_t next)
{
    return {BOOT_ACEITO, next};
}

TEST_F(SimBootTest, ImagesAreJudgedByTheirHeaderAndChecksum)
{
    Bytes corrupt = imageFor("1.00.50", 1024);
    // Byte 700 lies in block 5, behind the header, so the header passes and the damage shows only
    // when the checksum is judged at the last block.
    corrupt[700] ^= 0x01;
    Bytes noMagic(1024, 0x5A);
    // Identical blocks in a row are genuine blocks when they follow their answer at once.
    Bytes repetitive = imageFor("1.00.51", 1024);
    std::fill(repetitive.begin() + 64, repetitive.end(), 0);
    // Stores the checksum of the zeroed body, bytes 64 to the end, at offset 12. Without this the
    // image would be refused as corrupt and would say nothing about repeated blocks.
    GravarU32LE(repetitive.data() + 12, crc32(ByteSpan(repetitive).subspan(64)));

    struct Case {
        const char* name;
        Bytes image;
        Verdict last;  // the answer to the last block sent
        std::size_t answers;
        std::string versionAfter;
        std::string outcome;  // of the last image recorded; "" none
        std::size_t stored;
    };
    // accepted(8) names a block behind the last one, which is 7, so update() stops there without
    // having seen a finished answer.
    const std::vector<Case> cases = {
        {"whole blocks", imageFor("1.00.40", 1024), {BOOT_FIM, {}}, 8, "1.00.40", "installed", 1024},
        // 1000 bytes: seven blocks; the 104-byte tail never comes and is not missed.
        {"short tail", imageFor("1.00.41", 1000), {BOOT_FIM, {}}, 7, "1.00.41", "installed", 896},
        {"corrupt", corrupt, {BOOT_RECUSADO, {}}, 8, "1.00.31", "corrupt", 1024},
        {"other model", imageFor("1.00.42", 1024, "VT-R3"), {BOOT_RECUSADO, {}}, 1, "1.00.31", "", 0},
        // Without a header the boot loader cannot know the end: it takes everything
        // offered and counts it as data when it is left.
        {"no magic", noMagic, accepted(8), 8, "1.00.31", "data", 1024},
        {"repetitive", repetitive, {BOOT_FIM, {}}, 8, "1.00.51", "installed", 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::vector<Verdict> verdicts = update(c.image);
        ASSERT_EQ(verdicts.size(), c.answers);
        for (std::size_t i = 0; i + 1 < verdicts.size(); ++i)
            EXPECT_EQ(verdicts[i], accepted(static_cast<std::uint16_t>(i + 1)));
        EXPECT_EQ(verdicts.back(), c.last);
        // Must come before the log is read, since the image without magic is recorded only when
        // the boot loader is left. The application starts after a refused image too, with the old
        // version.
        leave();
        EXPECT_EQ(device->profile().mode, DeviceMode::Application);
        EXPECT_EQ(version(), c.versionAfter);
        const auto& last = device->firmwareLog().last;
        if (c.outcome.empty()) {
            EXPECT_FALSE(last);
            continue;
        }
        ASSERT_TRUE(last);
        EXPECT_EQ(verdictName(last->check.verdict), c.outcome);
        // For the short tail the record holds 7 * 128 = 896 of the 1000 bytes.
        EXPECT_EQ(last->image, Bytes(c.image.begin(), c.image.begin() + static_cast<std::ptrdiff_t>(c.stored)));
    }
}

TEST_F(SimBootTest, FaultsRefuseAbortAndRepeatBlocks)
{
    const Bytes image = imageFor("1.00.40", 640);  // five blocks
    UpdateFaults& f = device->profile().updateFaults;

    f.refuseBlock = 0;
    EXPECT_EQ(update(image), (std::vector<Verdict>{{BOOT_RECUSADO, {}}}));
    // Blocks 0 to 2 are accepted, naming 1 to 3, and block 3 itself is aborted. Neither this
    // update nor the refused one counts as a received image.
    f.abortBlock = 3;
    EXPECT_EQ(update(image), (std::vector<Verdict>{accepted(1), accepted(2), accepted(3), {BOOT_ABORTADO, {}}}));
    EXPECT_EQ(device->firmwareLog().received, 0u);
    // Both were one-shot: the next update goes through.
    f.repeatBlock = 2;
    // The answer to block 1 names 2 as usual, the next two answers to block 2 name it again, and
    // the third lets it pass. So accepted(2) appears three times.
    f.repeatCount = 2;
    EXPECT_EQ(update(image),
              (std::vector<Verdict>{
                  accepted(1), accepted(2), accepted(2), accepted(2), accepted(3), accepted(4), {BOOT_FIM, {}}}));
    EXPECT_FALSE(f.repeatBlock);
    EXPECT_EQ(device->firmwareLog().installed, 1u);

    // A repeat "forever" keeps naming the block; the console gives up, not the device.
    f.repeatBlock = 1;
    f.repeatCount = -1;
    const std::vector<Verdict> stuck = update(image);
    // Block 0 and 999 sends of block 1 fill the limit in update(); no block past 1 is reached.
    ASSERT_EQ(stuck.size(), 1000u);
    EXPECT_EQ(stuck.back(), accepted(1));
}

TEST_F(SimBootTest, LastAnswerLostOrEndingWithARestart)
{
    const Bytes image = imageFor("1.00.44", 512);
    // Block 1 is answered, the answer is lost, and the console sends block 1
    // again 3 s later: the same answer, and block 1 is not taken for block 2.
    EXPECT_EQ(send(1, image, 0), accepted(1));
    EXPECT_EQ(send(3, image, 1), accepted(2));
    clock.advance(3000);
    EXPECT_EQ(send(3, image, 1), accepted(2));
    EXPECT_EQ(send(3, image, 2), accepted(3));
    EXPECT_EQ(send(3, image, 3), (Verdict{BOOT_FIM, {}}));
    EXPECT_EQ(send(3, image, 3), (Verdict{BOOT_FIM, {}}));  // "finished" again
    // The finished answer does not start the new image: the device stays in the boot loader until
    // leave().
    EXPECT_EQ(device->profile().mode, DeviceMode::BootLoader);
    leave();
    EXPECT_EQ(version(), "1.00.44");

    // Ending with a restart: the last block is accepted and the application starts at once.
    device = make();
    device->profile().update.bootEnd = BootEnd::Restart;
    // With this ending the last block is answered with accepted(4) rather than finished. Block 4
    // is past the image, so update() stops, and no leave() is needed.
    EXPECT_EQ(update(image), (std::vector<Verdict>{accepted(1), accepted(2), accepted(3), accepted(4)}));
    EXPECT_EQ(device->profile().mode, DeviceMode::Application);
    EXPECT_EQ(version(), "1.00.44");

    // A following block before any block 0, or a block cut short, is not taken.
    device = make();
    EXPECT_EQ(send(3, image, 1), (Verdict{BOOT_RECUSADO, {}}));
    // One byte in place of 128 gets no answer, unlike the misplaced block above, which is refused.
    EXPECT_TRUE(device->receive(Bytes{0x13, 0x00, 0x01, 0x00, 0x5A}, kConsole).empty());
}

TEST_F(SimBootTest, ADuplicatedBlockGetsTheSameAnswerAndChangesNothing)
{
    const Bytes image = imageFor("1.00.44", 512);
    EXPECT_EQ(send(1, image, 0), accepted(1));
    clock.advance(20);
    EXPECT_EQ(send(3, image, 1), accepted(2));
    // No time passes before this copy. Taken as block 2, it would be answered with accepted(3) and
    // put the wrong bytes into the image.
    EXPECT_EQ(send(3, image, 1), accepted(2));  // the network's copy, right behind it
    clock.advance(20);
    EXPECT_EQ(send(3, image, 2), accepted(3));
    EXPECT_EQ(send(3, image, 3), (Verdict{BOOT_FIM, {}}));
    leave();
    EXPECT_EQ(version(), "1.00.44");
}

TEST_F(SimBootTest, ReaderLossFollowsTheNextUpdateForSomeStarts)
{
    const Bytes image = imageFor("1.00.46", 256);
    std::unique_ptr<TestConsole> console;
    // Uses whichever console is current, as it is captured by reference. -1 stands for no answer
    // or a failed status and cannot equal a 16-bit reading.
    auto status4 = [&] {
        const auto r = console->run(cmd(15, {w16(4), w16(0)}));
        return r && r->Status == STATUS_OK ? r->LerU16() : -1;
    };
    // Makes one more start of the application: command 17 sends the device back to the boot
    // loader, and leave() ends it.
    auto reinvoke = [&] {
        ASSERT_TRUE(console->run(cmd(17, {})));
        leave();
    };
    struct Case {
        int starts;                 // -1 forever
        std::vector<int> readings;  // status word 4 after the update, then after each re-invocation
    };
    for (const Case& c : std::vector<Case>{{1, {0x8300, 0x8301, 0x8301}},
                                           {3, {0x8300, 0x8300, 0x8300, 0x8301}},
                                           {-1, {0x8300, 0x8300, 0x8300, 0x8300, 0x8300}}}) {
        SCOPED_TRACE(c.starts);
        SetUp();
        // TestConsole keeps a reference to its device, and SetUp() has just replaced that device.
        console = std::make_unique<TestConsole>(*device);
        // Armed now, it waits for an update: restarts before it change nothing.
        device->profile().updateFaults.readerLossMask = 0x0001;
        device->profile().updateFaults.readerLossStarts = c.starts;
        leave();
        EXPECT_EQ(status4(), 0x8301);
        reinvoke();
        EXPECT_EQ(status4(), 0x8301);
        ASSERT_TRUE(console->run(cmd(17, {})));
        update(image);
        leave();
        // Mask 0x0001 turns 0x8301 into 0x8300. The start straight after the update is the first
        // one counted: with 3 starts, it and two re-invocations read 0x8300, and the third
        // re-invocation reads 0x8301.
        EXPECT_EQ(status4(), c.readings[0]);
        for (std::size_t i = 1; i < c.readings.size(); ++i) {
            reinvoke();
            EXPECT_EQ(status4(), c.readings[i]) << "after re-invocation " << i;
        }
    }
}

TEST(SimFirmwareImage, MadeImagesCheckAndRejectBadSpecs)
{
    const Bytes a = makeFirmware({"1.00.40", "helion", 300});
    EXPECT_EQ(a.size(), 300u);
    EXPECT_EQ(a, makeFirmware({"1.00.40", "8", 300}));  // same spec, same bytes
    EXPECT_EQ(std::string(a.begin() + 16, a.begin() + 23), "1.00.40");
    EXPECT_EQ(std::string(a.begin() + 32, a.begin() + 38), "Helion");
    const FirmwareCheck ok = checkFirmware(a, 8);
    EXPECT_EQ(ok.verdict, FirmwareVerdict::Valid);
    EXPECT_EQ(ok.version, "1.00.40");
    EXPECT_EQ(checkFirmware(a, 4).verdict, FirmwareVerdict::WrongModel);
    EXPECT_EQ(checkFirmware(ByteSpan(a).first(299), 8).verdict, FirmwareVerdict::Corrupt);
    // With the last argument true, the 44 bytes missing behind the two whole blocks are tolerated;
    // without it, one missing byte already makes the image corrupt.
    EXPECT_EQ(checkFirmware(ByteSpan(a).first(256), 8, true).verdict, FirmwareVerdict::Valid);
    EXPECT_EQ(checkFirmware(makeFirmware({"1.00.40", "", 300}), 4).verdict, FirmwareVerdict::Valid);
    // The well-known check value of CRC-32 for the digits 1 to 9.
    EXPECT_EQ(crc32(Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0xCBF43926u);

    // In turn: no version, a version with a suffix, an unknown model, and a size one byte below a
    // block.
    for (const FirmwareRecipe& bad : std::vector<FirmwareRecipe>{
             {"", "", 300}, {"1.00.40 beta", "", 300}, {"1.00.40", "VT-R9", 300}, {"1.00.40", "", 127}}) {
        EXPECT_THROW(makeFirmware(bad), std::invalid_argument) << bad.version << " " << bad.model << " " << bad.size;
    }
}

TEST(SimBootControl, ControlCommandsArmFaultsAndSaveTheLastImage)
{
    ManualClock clock;
    Fleet fleet{clock};
    DeviceProfile p = defaultProfile(ip("127.0.0.2"));
    p.mode = DeviceMode::BootLoader;
    SimDevice& d = fleet.add(p);
    NullSink sink;
    ControlInterpreter control{fleet, sink};

    EXPECT_EQ(control.execute("block all refuse 4").line, "ok 1");
    EXPECT_EQ(control.execute("block 127.0.0.2 repeat 2 forever").line, "ok 1");
    EXPECT_EQ(control.execute("block 127.0.0.2 end restart").line, "ok 1");
    const std::string show = control.execute("show 127.0.0.2 firmware").line;
    EXPECT_NE(show.find(" bootend=restart refuse=4 abort=- repeat=2/forever "), std::string::npos) << show;
    EXPECT_EQ(control.execute("readers all lose auto forever").line, "ok 1");
    EXPECT_EQ(d.profile().updateFaults.readerLossMask, 0x0001);  // the lowest reader bit of 0x8301
    EXPECT_EQ(d.profile().updateFaults.readerLossStarts, -1);
    EXPECT_EQ(control.execute("readers 127.0.0.2 lose 0x0004 2").line, "ok 1");
    EXPECT_EQ(d.profile().updateFaults.readerLossMask, 0x0004);
    EXPECT_NE(control.execute("show 127.0.0.2 firmware").line.find(" readerloss=0x0004/2 lost=- "), std::string::npos);
    EXPECT_EQ(control.execute("readers 127.0.0.2 keep").line, "ok 1");
    EXPECT_EQ(d.profile().updateFaults.readerLossStarts, 0);
    EXPECT_EQ(control.execute("block 127.0.0.2 clear").line, "ok 1");
    EXPECT_FALSE(d.profile().updateFaults.refuseBlock);
    EXPECT_FALSE(d.profile().updateFaults.repeatBlock);
    for (const char* bad : {"block 127.0.0.2 repeat 2 0", "block 127.0.0.2 refuse", "block 127.0.0.2 explode 1",
                            "block 127.0.0.2 end now", "readers 127.0.0.2 lose 0", "readers 127.0.0.2 drop",
                            "tftp 127.0.0.2 fail maybe"}) {
        EXPECT_EQ(control.execute(bad).line.rfind("err ", 0), 0u) << bad;
    }

    const std::string path = ::testing::TempDir() + "sim5-firmware.bin";
    EXPECT_EQ(control.execute("firmware 127.0.0.2 " + path).line, "err 127.0.0.2 has received no firmware");
    const Bytes image = makeFirmware({"1.00.45", "", 256});
    for (std::size_t k = 0; k < 2; ++k) {
        Bytes b{0x13, 0x00, static_cast<std::uint8_t>(k == 0 ? 1 : 3), 0x00};
        b.insert(b.end(), image.begin() + static_cast<std::ptrdiff_t>(k * 128),
                 image.begin() + static_cast<std::ptrdiff_t>(k * 128 + 128));
        ASSERT_EQ(d.receive(b, kConsole).size(), 1u);
    }
    // No command to leave the boot loader was sent: the restart ending set above outlived "clear"
    // and started the application after block 1.
    EXPECT_EQ(d.profile().mode, DeviceMode::Application);
    EXPECT_EQ(control.execute("firmware 127.0.0.2 " + path).line, "ok 256");
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), image);
    std::remove(path.c_str());
    // rfind with position 0 matches only at the start, so the fields behind this prefix are left
    // unchecked.
    EXPECT_EQ(
        control.execute("show 127.0.0.2 firmware")
            .line.rfind(
                "ok version=1.00.45 mode=app received=256 path=blocks name=- outcome=installed images=1 installed=1 ",
                0),
        0u);
}

}  // namespace
}  // namespace zeda::sim
