// zeda-cli image and video against simulated cameras and fingerprint sensors
// over a veth link: grey frames (map and simple acknowledgements, pieces
// enciphered or not) and colour JPEG frames arrive byte for byte although a
// tenth of the pieces is lost on the first pass, and continuous video streams
// until it is switched off.

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "protocol/ConversaoQuadro.h"
#include "protocol/wire/ImagemVTR1.h"
#include "tests/e2e/Fleet.h"

namespace zeda::e2e {
namespace {

// The BMP the console writes for grey frame `frame` of the simulator's pattern.
std::string ExpectedBmp(int width, int height, std::uint64_t frame)
{
    // The pattern depends only on the size and the frame number, so the expected picture can be
    // made here without asking the simulator.
    const Bytes raw = QuadroCinzaDeTeste(width, height, frame);
    // The conversion also changes the size: a raw frame of 416x302 becomes a picture of 284x320,
    // as the cases below show.
    GrayImagePtr img = ConverterQuadroCinza(raw.data(), width, height);
    std::ostringstream out;
    SaveGrayImageBmp(*img, out);
    return out.str();
}

class ImageTest : public ::testing::Test {
protected:
    // Starts `zeda-cli image` for ADDR, then asks the device for `count`
    // frames once the command has talked to it; returns the JSON lines.
    std::vector<std::string> Capture(SimulatedFleet& fleet, const std::string& addr, int count, bool request = true)
    {
        Process cli({CliPath(), "--format", "json", "image", addr, "--count", std::to_string(count), "--out",
                     m_out.Path(addr), "--seconds", "30"});
        if (request) {
            std::string answer;
            // The device may refuse until the command has reached it, so the request is repeated:
            // 100 tries with pauses of 50 ms, or about 5 seconds of waiting.
            for (int i = 0; i < 100; ++i) {
                answer = fleet.Control("image " + addr + " " + std::to_string(count));
                if (answer.starts_with("ok")) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            EXPECT_TRUE(answer.starts_with("ok")) << answer;
        }
        std::vector<std::string> lines;
        // 40 seconds is longer than the 30 given to the command, so its own limit runs out first
        // and a missing frame shows up as fewer lines.
        while (auto line = cli.ReadLine(std::chrono::seconds(40))) {
            lines.push_back(*line);
            // Each frame gives one line, so reading stops at the wanted count without waiting for
            // another.
            if (static_cast<int>(lines.size()) == count) break;
        }
        // The exit status is 0 only if the wanted frames arrived; the last test of this file shows
        // the 1 of a run that got none.
        EXPECT_EQ(cli.Wait(std::chrono::seconds(10)), 0) << cli.Stderr();
        return lines;
    }

    // Tests may start devices only on these three addresses, as the others do not exist in the
    // namespace.
    DeviceNamespace m_ns{"10.250.0.1/16", {"10.250.2.1/16", "10.250.2.2/16", "10.250.2.3/16"}};
    ScratchFolder m_out;
};

TEST_F(ImageTest, GreyFramesArriveByteExactWithMapAndSimpleAcknowledgements)
{
    SimulatedFleet fleet({"ip=10.250.2.1 serial=1:0:0:21 model=ORIM40 version=1.00.40 image=grey:416x302 imageloss=10",
                          "ip=10.250.2.2 serial=1:0:0:22 model=ORIM40 version=1.00.20 image=grey:434x380 "
                          "imageloss=10 imagecipher=on"},
                         {"--image-port", "5548"}, &m_ns);
    struct Case {
        // The first size is that of the raw frame the device sends, the second that of the
        // converted picture reported in the JSON line.
        const char* addr;
        int width, height, resultWidth, resultHeight;
    };
    for (const Case c : {Case{"10.250.2.1", 416, 302, 284, 320}, Case{"10.250.2.2", 434, 380, 266, 322}}) {
        const std::vector<std::string> lines = Capture(fleet, c.addr, 3);
        ASSERT_EQ(lines.size(), 3u) << c.addr;
        for (int i = 0; i < 3; ++i) {
            const std::string& o = lines[static_cast<std::size_t>(i)];
            // Frames are counted from 1 and the lines from 0, so lines[0] must report frame "1".
            EXPECT_EQ(JsonValue(o, "frame"), std::to_string(i + 1));
            EXPECT_EQ(JsonValue(o, "kind"), "grey");
            EXPECT_EQ(JsonValue(o, "width"), std::to_string(c.resultWidth));
            EXPECT_EQ(JsonValue(o, "height"), std::to_string(c.resultHeight));
            EXPECT_EQ(JsonValue(o, "reader"), "1");
            EXPECT_EQ(JsonValue(o, "missing"), "0");
            // Compared inside EXPECT_TRUE, so a mismatch does not print two whole binary files.
            EXPECT_TRUE(ReadWholeFile(JsonValue(o, "file")) ==
                        ExpectedBmp(c.width, c.height, static_cast<std::uint64_t>(i + 1)))
                << c.addr << " frame " << i + 1;
        }
        // The first pass lost pieces, which came again.
        const std::string shown = fleet.Control("show " + std::string(c.addr));
        // The space after the 3 keeps a count such as 30 from matching.
        EXPECT_NE(shown.find("frames_completed=3 "), std::string::npos) << shown;
        // A count of zero would mean that nothing was lost, and the test would say nothing about
        // pieces sent again.
        EXPECT_EQ(shown.find("pieces_resent=0"), std::string::npos) << shown;
    }
}

TEST_F(ImageTest, ColourFramesArriveAsTheDevicesJpeg)
{
    SimulatedFleet fleet(
        {"ip=10.250.2.3 serial=1:0:0:23 model=ORIM40 version=1.00.40 image=colour:320x240 imageloss=10 imagecipher=on"},
        {"--image-port", "5548"}, &m_ns);
    const std::vector<std::string> lines = Capture(fleet, "10.250.2.3", 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(JsonValue(lines[1], "kind"), "colour");
    EXPECT_EQ(JsonValue(lines[1], "width"), "320");
    EXPECT_EQ(JsonValue(lines[1], "height"), "240");
    const std::string saved = m_out.Path("sent.jpg");
    // The simulator writes out the JPEG it sent, and the answer must start with "ok 2 " because
    // the second of the two frames is the one compared.
    ASSERT_EQ(fleet.Control("image 10.250.2.3 save " + saved).rfind("ok 2 ", 0), 0u);
    const std::string jpeg = ReadWholeFile(JsonValue(lines[1], "file"));
    // FF D8 is the marker that opens every JPEG file.
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    EXPECT_TRUE(jpeg == ReadWholeFile(saved));
}

TEST_F(ImageTest, ContinuousVideoStreamsUntilSwitchedOff)
{
    SimulatedFleet fleet({"ip=10.250.2.1 serial=1:0:0:21 model=ORIM40 version=1.00.40 image=grey:300x400"},
                         {"--image-port", "5548"}, &m_ns);
    // The state is checked before the start, so the later "on" is known to come from the command.
    CommandResult state = Cli({"video", "10.250.2.1", "state"});
    ASSERT_EQ(state.exitCode, 0) << state.err;
    EXPECT_NE(state.out.find("off"), std::string::npos) << state.out;
    ASSERT_EQ(Cli({"video", "10.250.2.1", "start"}).exitCode, 0);
    EXPECT_NE(Cli({"video", "10.250.2.1", "state"}).out.find("on"), std::string::npos);
    // Frames keep coming without being asked for.
    EXPECT_EQ(Capture(fleet, "10.250.2.1", 2, false).size(), 2u);
    ASSERT_EQ(Cli({"video", "10.250.2.1", "stop"}).exitCode, 0);
    EXPECT_NE(Cli({"video", "10.250.2.1", "state"}).out.find("off"), std::string::npos);

    // An unknown word is a usage error, with exit status 2.
    CommandResult bad = Cli({"video", "10.250.2.1", "sideways"});
    EXPECT_EQ(bad.exitCode, 2);
    // After the stop nobody asks for a frame, so one second must pass with none arriving. This
    // shows that the stream has really ended, beyond the state the device reports.
    CommandResult none = Cli({"image", "10.250.2.1", "--count", "1", "--out", m_out.Path("none"), "--seconds", "1"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("0 of 1 frames arrived"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace zeda::e2e
