// Sounds played on a simulated device over a veth link: zeda-cli sound with
// an 8-bit WAV of many pieces (one lost on the way and asked for again) and a
// 16-bit WAV, files that are no sound, a device that never asks for the end,
// and two sounds in a row from one connector.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "protocol/TConectorVTR1.h"
#include "tests/e2e/test_firmware_support.h"

namespace zeda::e2e {
namespace {

// Sends generated samples to a simulated device and compares what it kept, byte for byte, with
// what was meant to arrive. Samples come from a generator with a fixed seed, so a failure repeats
// with the same bytes. Most tests wrap them with writeWav and go through zeda-cli, while the last
// hands raw samples to a connector. The simulator is told beforehand to lose a piece or stay
// silent, and afterwards reports its counters and dumps the sound it holds.
std::string randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (auto& c : out)
        c = static_cast<char>(gen() & 0xFF);
    return out;
}

// A 46-byte header with the bits per sample at offset 34, then the samples.
void writeWav(const std::string& path, std::uint16_t bits, const std::string& samples)
{
    // Only the RIFF mark and the bits per sample are filled in; the other header bytes stay zero.
    std::string header(46, '\0');
    header.replace(0, 4, "RIFF");
    // Low byte first: 16 is stored as 0x10, 0x00.
    header[34] = static_cast<char>(bits & 0xFF);
    header[35] = static_cast<char>(bits >> 8);
    std::ofstream(path, std::ios::binary) << header << samples;
}

class SoundTest : public FirmwareTest {
protected:
    // The simulator writes the sound to a file that this then reads. The path is the same on each
    // call, so a later dump replaces an earlier one.
    std::string Dumped(SimulatedFleet& fleet)
    {
        const std::string path = m_folder.Path("dumped");
        const std::string reply = fleet.Control("sound " + std::string(kDevice) + " dump " + path);
        EXPECT_EQ(reply.rfind("ok ", 0), 0u) << reply;
        return ReadWholeFile(path);
    }
};

TEST_F(SoundTest, AnEightBitSoundOfManyPiecesArrivesWholeThoughAPieceIsLost)
{
    SimulatedFleet fleet({Format("ip=%s model=ORIM40", {kDevice})}, {}, &m_ns);
    const std::string dev = kDevice;
    const std::string samples = randomBytes(3000, 1);
    writeWav(m_folder.Path("s.wav"), 8, samples);
    // Must be set before the command runs, as the loss has to hit piece 2 on its first sending.
    ASSERT_EQ(fleet.Control("sound " + dev + " lose 2"), "ok 1");

    CommandResult r = Cli({"sound", dev, m_folder.Path("s.wav")});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // 3000 bytes: the start's 512 and pieces 1 to 5, piece 2 twice.
    EXPECT_NE(r.out.find(dev + ": " + m_folder.Path("s.wav") + " -> 3000 bytes, 7 pieces sent (audio number 1)"),
              std::string::npos)
        << r.out;
    const std::string state = fleet.Control("sound " + dev);
    // The device counts 5 pieces where the console prints 7, because the console adds the start
    // and the repeated piece: 1 + 5 + 1.
    EXPECT_NE(state.find("number=1 bytes=3000 pieces=5 "), std::string::npos) << state;
    EXPECT_NE(state.find("reasks=1 lost=1 state=done"), std::string::npos) << state;
    // Compared inside EXPECT_TRUE so that a failure does not print thousands of binary bytes.
    EXPECT_TRUE(Dumped(fleet) == samples);
}

TEST_F(SoundTest, ASixteenBitSoundArrivesAsTheHighBytesOfItsSamples)
{
    SimulatedFleet fleet({Format("ip=%s model=VT-R3 password=abc", {kDevice})}, {}, &m_ns);
    // 3001 bytes make 1500 whole samples and one byte left over, which must not be sent.
    const std::string samples = randomBytes(2 * 1500 + 1, 2);
    writeWav(m_folder.Path("s16.wav"), 16, samples);
    std::string high;
    // Samples are stored low byte first, so the high bytes sit at the odd offsets 1, 3, up to
    // 2999; the lone byte at 3000 is skipped.
    for (std::size_t i = 1; i < samples.size(); i += 2)
        high += samples[i];

    CommandResult r = Cli({"--password", "abc", "--format", "json", "sound", kDevice, m_folder.Path("s16.wav")});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::vector<std::string> records = JsonObjects(r.out);
    ASSERT_EQ(records.size(), 1u) << r.out;
    EXPECT_EQ(JsonValue(records[0], "bytes"), "1500");
    // The start's 512 bytes count as a piece; the other 988 take two more.
    EXPECT_EQ(JsonValue(records[0], "pieces"), "3");
    EXPECT_EQ(JsonValue(records[0], "audio"), "1");
    EXPECT_TRUE(Dumped(fleet) == high);
}

TEST_F(SoundTest, AFileThatIsNoSoundIsRefusedAndNothingIsSent)
{
    SimulatedFleet fleet({Format("ip=%s model=ORIM40", {kDevice})}, {}, &m_ns);
    // One byte short of the 46-byte header. The second file, missing.wav, is never created.
    std::ofstream(m_folder.Path("short.wav"), std::ios::binary) << std::string(45, 'x');
    for (const std::string& file : {m_folder.Path("short.wav"), m_folder.Path("missing.wav")}) {
        CommandResult r = Cli({"sound", kDevice, file});
        EXPECT_EQ(r.exitCode, 2) << file << ": " << r.out << r.err;
        EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    }
    EXPECT_EQ(fleet.Control("sound " + std::string(kDevice)), "ok sounds=0 numbers=- lose=-");
}

TEST_F(SoundTest, ADeviceThatNeverAsksForTheEndFailsAfterTheTimeGiven)
{
    SimulatedFleet fleet({Format("ip=%s model=ORIM40", {kDevice})}, {}, &m_ns);
    writeWav(m_folder.Path("s.wav"), 8, randomBytes(2000, 3));
    ASSERT_EQ(fleet.Control("silent " + std::string(kDevice) + " on"), "ok 1");
    CommandResult r = Cli({"sound", kDevice, m_folder.Path("s.wav"), "--seconds", "1"});
    // A device that fails to answer gives 1, unlike the 2 of a file refused before sending.
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    // The 512 bytes are those of the start; with no piece asked for, nothing more goes out.
    EXPECT_NE(r.err.find("did not ask for the end of the sound within 1 s (512 of 2000 bytes sent)"), std::string::npos)
        << r.err;
}

TEST_F(SoundTest, TwoSoundsInARowCarryConsecutiveAudioNumbers)
{
    SimulatedFleet fleet({Format("ip=%s model=ORIM40", {kDevice})}, {}, &m_ns);
    const std::string first = randomBytes(1300, 4);
    const std::string second = randomBytes(700, 5);
    {
        // One connector sends both sounds, since the test is about the number it carries over from
        // one to the next.
        TConectorVTR1 c(kDevice);
        c.Iniciar();
        for (const std::string* s : {&first, &second}) {
            c.EnviarSom(ByteSpan(reinterpret_cast<const std::uint8_t*>(s->data()), s->size()));
            // The first sound must be finished before the loop sends the second.
            ASSERT_TRUE(c.AguardarFimSom(10000));
        }
        EXPECT_EQ(c.EstadoAudio().Numero, 2u);
        c.Finalizar();
    }
    const std::string state = fleet.Control("sound " + std::string(kDevice));
    EXPECT_NE(state.find("number=2 bytes=700 "), std::string::npos) << state;
    EXPECT_NE(state.find("numbers=1,2 "), std::string::npos) << state;
    // The dump holds the latest sound only; that the first one arrived shows in numbers=1,2.
    EXPECT_TRUE(Dumped(fleet) == second);
}

}  // namespace
}  // namespace zeda::e2e
