/*
 * Exercises firmware upload and read-back over TFTP against a simulated device in its boot loader,
 * first packet by packet under a manual clock, then over loopback sockets. A TftpTransfer carries
 * one exchange: request() takes the opening packet, receive() each packet after it, and poll()
 * repeats the last answer or ends the transfer as time passes. Transfers share a DeviceTftp, which
 * keeps a written file for later reads and passes it to the device, so results are checked on the
 * device's version, faults and firmware log. The socket test reaches the same behaviour through
 * FleetServer, which works only while runOnce() is being called.
 */
#include "sim/device/DeviceTftp.h"

#include "sim/device/FirmwareImage.h"
#include "sim/device/FleetServer.h"
#include "tests/unit/sim/SimTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zeda::sim {
namespace {

using namespace zeda::sim::testing;

// Builds a request packet: two opcode bytes, then name, mode and each option's key and value, all
// ended by a zero byte. The first byte is fixed at 0, so the opcode must fit in the second. A
// write of "a.bin" in "octet" mode takes 2 + 6 + 6 = 14 bytes.
Bytes request(std::uint16_t opcode, const std::string& name, const std::string& mode,
              std::initializer_list<std::pair<std::string, std::string>> options = {})
{
    Bytes b{0, static_cast<std::uint8_t>(opcode)};
    auto text = [&](const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    };
    text(name);
    text(mode);
    for (const auto& [k, v] : options) {
        text(k);
        text(v);
    }
    return b;
}

Bytes ack(std::uint16_t block)
{
    return tftpAck(block);
}

// Reads the opcode high byte first. A packet too short to have one gives 0, which is no TFTP
// opcode, so the empty answer from write() matches none of the expected ones.
std::uint16_t opcodeOf(const Bytes& p)
{
    return p.size() >= 2 ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : 0;
}

// An error packet is opcode, error code, text and a closing zero, hence at least 5 bytes with the
// text starting at the fourth index. The error code itself is not looked at. Anything else yields
// a text that no test expects, so the mismatch is readable in the failure.
std::string errorText(const Bytes& p)
{
    if (opcodeOf(p) != TFTP_ERROR || p.size() < 5 || p.back() != 0) return "(not an error packet)";
    return std::string(p.begin() + 4, p.end() - 1);
}

// The host works on the device it is given, so it is declared after it and destroyed first.
class SimTftpTest : public ::testing::Test {
protected:
    ManualClock clock;
    std::unique_ptr<SimDevice> device;
    std::unique_ptr<DeviceTftp> host;

    // Also called by a test that needs a fresh device for each case. Version 1.00.31 is what a
    // refused image must leave in place, and model 3 is the one that accepts "VT-R3" images.
    void SetUp() override
    {
        DeviceProfile p = defaultProfile(ip("10.1.2.3"));
        p.model = 3;
        p.version = "1.00.31";
        p.mode = DeviceMode::BootLoader;
        device = std::make_unique<SimDevice>(p, clock);
        host = std::make_unique<DeviceTftp>(*device);
    }

    // A whole write as a client does it: the request, then a block after
    // every acknowledgement. Returns the answer to the last block.
    Bytes write(const Bytes& file, std::initializer_list<std::pair<std::string, std::string>> options,
                std::size_t block = 512)
    {
        // The block argument has to equal the size negotiated in the options, since a shorter
        // block ends the transfer.
        TftpTransfer t(*host);
        const Bytes first = t.request(request(TFTP_WRQ, "C:\\fw\\vtr3.bin", "octet", options), clock.nowMs());
        if (opcodeOf(first) == TFTP_ERROR) return first;
        std::size_t offset = 0;
        for (std::uint16_t n = 1;; ++n) {
            // The last block is whatever is left, possibly nothing: 1300 bytes go as 512, 512 and
            // 276, and 1024 bytes as 512, 512 and an empty one.
            const std::size_t len = std::min(block, file.size() - offset);
            const std::optional<Bytes> answer =
                t.receive(tftpData(n, ByteSpan(file).subspan(offset, len)), clock.nowMs());
            offset += len;
            if (!answer) return {};
            // Returns after the short block, or earlier if the device answers with something other
            // than an acknowledgement. The caller judges that answer; only those in between are
            // checked here.
            if (len < block || opcodeOf(*answer) != TFTP_ACK) return *answer;
            EXPECT_EQ(*answer, ack(n));
        }
    }
};

TEST_F(SimTftpTest, OptionsAreNegotiatedAndTheRequestIsAnsweredInKind)
{
    struct Case {
        const char* name;
        Bytes request;
        Bytes first;        // when accepted
        std::string error;  // when refused
    };
    // Opcode 6 followed by the accepted options with their values, here blksize 512 and tsize 700;
    // timeout is left out.
    const Bytes oack = {0,   6, 'b', 'l', 'k', 's', 'i', 'z', 'e', 0,   '5', '1',
                        '2', 0, 't', 's', 'i', 'z', 'e', 0,   '7', '0', '0', 0};
    const Bytes oackMax = {0, 6, 'b', 'l', 'k', 's', 'i', 'z', 'e', 0, '6', '5', '4', '6', '4', 0};
    // Too large a block size is lowered to 65464 and confirmed, while one too small is dropped.
    // With no option left to confirm, the answer is a plain ACK 0, just as for a request without
    // options. Option names and modes match in either case.
    const std::vector<Case> cases = {
        // The console's client always asks for blksize, tsize and timeout; timeout is refused by silence.
        {"all three", request(TFTP_WRQ, "fw.bin", "octet", {{"blksize", "512"}, {"tsize", "700"}, {"timeout", "5"}}),
         oack, ""},
        {"no options", request(TFTP_WRQ, "fw.bin", "OCTET"), ack(0), ""},
        {"block too large", request(TFTP_WRQ, "fw.bin", "octet", {{"BLKSIZE", "100000"}}), oackMax, ""},
        {"block too small", request(TFTP_WRQ, "fw.bin", "octet", {{"blksize", "4"}}), ack(0), ""},
        {"file too large", request(TFTP_WRQ, "fw.bin", "octet", {{"tsize", "40000000"}}), {}, "File too large"},
        {"probe", request(TFTP_RRQ, "$$$", "octet", {{"blksize", "512"}}), {}, "Unsupported request"},
        {"mail mode", request(TFTP_WRQ, "fw.bin", "mail"), {}, "Unsupported mode"},
        {"no mode", Bytes{0, 2, 'f', 0}, {}, "Illegal TFTP operation"},
        {"unterminated", Bytes{0, 2, 'f', 0, 'o', 'c'}, {}, "Illegal TFTP operation"},
        {"a data packet", tftpData(1, Bytes{1, 2}), {}, "Illegal TFTP operation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TftpTransfer t(*host);
        const Bytes first = t.request(c.request, clock.nowMs());
        // A non-empty error marks a case that must be refused. Refusal ends the transfer at once,
        // whereas an accepted request stays open for block 1.
        if (!c.error.empty()) {
            EXPECT_EQ(errorText(first), c.error);
            EXPECT_TRUE(t.finished());
            continue;
        }
        EXPECT_EQ(first, c.first);
        EXPECT_FALSE(t.finished());
    }
}

TEST_F(SimTftpTest, WrittenImagesAreInstalledOrRefusedAsCorrupt)
{
    const Bytes image = makeFirmware({"1.00.60", "VT-R3", 1300});
    Bytes corrupt = image;
    // One flipped bit in the second block; the size stays 1300, so the transfer itself succeeds
    // and only the check of the finished image can notice.
    corrupt[1000] ^= 0x80;
    struct Case {
        const char* name;
        Bytes file;
        bool failFault;
        std::string error;  // "" = acknowledged
        std::string version;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {"valid", image, false, "", "1.00.60", "installed"},
        {"fault", image, true, "Arquivo corrompido", "1.00.31", "refused"},
        {"corrupt", corrupt, false, "Arquivo corrompido", "1.00.31", "corrupt"},
        {"no magic", Bytes(1300, 0x33), false, "Arquivo corrompido", "1.00.31", "data"},
        {"other model", makeFirmware({"1.00.61", "VT-Gate", 1300}), false, "Arquivo corrompido", "1.00.31",
         "wrongmodel"},
        // A size that fills its last block exactly ends with an empty block.
        {"whole blocks", makeFirmware({"1.00.62", "", 1024}), false, "", "1.00.62", "installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An installed image changes the version and a write uses up faults, so each case starts
        // from a new device. The faults must be set after this call, which replaces the profile
        // they live in.
        SetUp();
        device->profile().updateFaults.failNextTftpWrite = c.failFault;
        device->profile().updateFaults.readerLossMask = 0x0001;
        device->profile().updateFaults.readerLossStarts = 1;
        const Bytes last = write(c.file, {{"blksize", "512"}});
        // Only an update that went through starts the armed reader loss.
        EXPECT_EQ(device->profile().updateFaults.readerLossStarts, c.error.empty() ? 0 : 1);
        // A successful update moves the armed count to the device: 1 and 0 become 0 and 1. A
        // refused one leaves it armed.
        EXPECT_EQ(device->readerLossStarts(), c.error.empty() ? 1 : 0);
        if (c.error.empty()) {
            EXPECT_EQ(opcodeOf(last), TFTP_ACK);
        } else {
            EXPECT_EQ(errorText(last), c.error);
        }
        EXPECT_FALSE(device->profile().updateFaults.failNextTftpWrite);  // one-shot
        EXPECT_EQ(device->profile().version, c.version);
        // Refused uploads are recorded too, with the bytes exactly as received.
        const auto& rec = device->firmwareLog().last;
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->image, c.file);
        EXPECT_EQ(rec->name, "C:\\fw\\vtr3.bin");  // whatever path the console sends
        // On the wire the refusals all read "Arquivo corrompido"; the recorded verdict is what
        // tells a forced fault, a damaged image, plain data and a wrong model apart.
        EXPECT_EQ(verdictName(rec->check.verdict), c.outcome);
    }
}

TEST_F(SimTftpTest, LostPacketsAreRepeatedAndTheWrittenFileReadsBack)
{
    const Bytes image = makeFirmware({"1.00.63", "", 700});
    TftpTransfer w(*host);
    EXPECT_EQ(w.request(request(TFTP_WRQ, "a.bin", "octet"), clock.nowMs()), ack(0));
    // Our ACK 0 is lost: it goes again after a second.
    EXPECT_FALSE(w.poll(clock.nowMs() + 999));
    clock.advance(1000);
    // The repetition is due at exactly 1000 ms; the check at 999 passed a later time to poll()
    // without moving the clock.
    EXPECT_EQ(w.poll(clock.nowMs()), ack(0));
    EXPECT_EQ(w.receive(tftpData(1, ByteSpan(image).first(512)), clock.nowMs()), ack(1));
    // The client missed ACK 1 and sends block 1 again: acknowledged, not appended twice.
    EXPECT_EQ(w.receive(tftpData(1, ByteSpan(image).first(512)), clock.nowMs()), ack(1));
    EXPECT_FALSE(w.receive(tftpData(3, ByteSpan(image).first(8)), clock.nowMs()));
    // The remaining 188 bytes make a short block, which ends the file. Block 3 before it came out
    // of turn and got no answer.
    EXPECT_EQ(w.receive(tftpData(2, ByteSpan(image).subspan(512)), clock.nowMs()), ack(2));
    // 512 + 188: the repeated block 1 was not counted again. The version has already changed, so
    // installation does not wait for the dallying to end.
    EXPECT_EQ(w.bytesTransferred(), 700u);
    EXPECT_EQ(device->profile().version, "1.00.63");
    // The last block again while dallying gets its ACK again; then the transfer ends.
    EXPECT_EQ(w.receive(tftpData(2, ByteSpan(image).subspan(512)), clock.nowMs()), ack(2));
    clock.advance(TftpTiming{}.dallyMs - 1);
    EXPECT_FALSE(w.poll(clock.nowMs()));
    EXPECT_FALSE(w.finished());
    // The transfer ends when poll() is called at the deadline, with nothing sent.
    clock.advance(1);
    EXPECT_FALSE(w.poll(clock.nowMs()));
    EXPECT_TRUE(w.finished());

    TftpTransfer r(*host);
    EXPECT_EQ(errorText(r.request(request(TFTP_RRQ, "b.bin", "octet"), clock.nowMs())), "File not found");
    // A new transfer finds "a.bin" because the host kept it from the write. The client's ACK 0
    // answers the option reply and releases block 1, which holds 600 of the 700 bytes.
    TftpTransfer read(*host);
    EXPECT_EQ(opcodeOf(read.request(request(TFTP_RRQ, "a.bin", "octet", {{"blksize", "600"}, {"tsize", "0"}}),
                                    clock.nowMs())),
              TFTP_OACK);
    const std::optional<Bytes> d1 = read.receive(ack(0), clock.nowMs());
    ASSERT_TRUE(d1);
    EXPECT_EQ(*d1, tftpData(1, ByteSpan(image).first(600)));
    EXPECT_FALSE(read.receive(ack(0), clock.nowMs()));  // a repeated older ACK sends nothing
    // With block 1 unacknowledged, it is sent again at each of the next five seconds; the sixth
    // ends the transfer.
    for (int i = 0; i < 5; ++i) {
        clock.advance(1000);
        EXPECT_EQ(read.poll(clock.nowMs()), d1);
    }
    clock.advance(1000);
    EXPECT_FALSE(read.poll(clock.nowMs()));  // given up after five repetitions
    EXPECT_TRUE(read.finished());
}

// Loopback: the request port picked by the system, the device at 127.0.0.1.
TEST(SimTftpServer, AnswersFromANewPortOfTheDeviceAddress)
{
    SystemClock clock;
    Fleet fleet{clock};
    DeviceProfile p = defaultProfile(ip("127.0.0.1"));
    p.port = 0;
    p.model = 6;
    p.mode = DeviceMode::BootLoader;
    SimDevice& device = fleet.add(p);
    ServerOptions options;
    options.bindAddress = ip("127.0.0.1");
    options.audioPort = 0;
    FleetServer server(fleet, clock, options);
    server.bind();
    server.bindTftp(0);
    ASSERT_NE(server.boundTftpPort(), 0);

    // The port is left at 0, so the system gives each client its own. Both share one address,
    // which leaves the port as the only thing telling console and stranger apart.
    auto client = [] {
        UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = ip("127.0.0.1");
        EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        return fd;
    };
    UniqueFd console = client();
    UniqueFd stranger = client();
    auto sendTo = [](const UniqueFd& fd, std::uint16_t port, const Bytes& b) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = ip("127.0.0.1");
        ::sendto(fd.get(), b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    };
    // Overwritten by each packet received on either socket, so a port needed later must be copied
    // out first.
    sockaddr_in from{};
    // The server runs in this same thread, so each round gives it a turn before looking at the
    // socket. After 100 rounds, about a second, the result is empty.
    auto receive = [&](const UniqueFd& fd) -> std::optional<Bytes> {
        for (int round = 0; round < 100; ++round) {
            server.runOnce(5);
            pollfd pfd{fd.get(), POLLIN, 0};
            if (::poll(&pfd, 1, 5) == 1) {
                Bytes b(2048);
                socklen_t len = sizeof from;
                const ssize_t n = ::recvfrom(fd.get(), b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
                b.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
                return b;
            }
        }
        return std::nullopt;
    };

    sendTo(console, server.boundTftpPort(), request(TFTP_RRQ, "$$$", "octet"));
    std::optional<Bytes> answer = receive(console);
    ASSERT_TRUE(answer);
    // rfind() with position 0 tests for a prefix.
    EXPECT_EQ(errorText(*answer).rfind("Unsupported", 0), 0u);
    EXPECT_EQ(from.sin_addr.s_addr, ip("127.0.0.1"));

    const Bytes image = makeFirmware({"1.00.70", "VT-Gate", 600});
    sendTo(console, server.boundTftpPort(), request(TFTP_WRQ, "/tmp/fw.bin", "octet", {{"blksize", "512"}}));
    answer = receive(console);
    ASSERT_TRUE(answer);
    EXPECT_EQ(opcodeOf(*answer), TFTP_OACK);
    // The port the option reply came from identifies this transfer, and the data blocks must go
    // there rather than to the request port.
    const std::uint16_t tid = ntohs(from.sin_port);
    EXPECT_NE(tid, server.boundTftpPort());

    // A packet from another port is told off; the transfer goes on.
    sendTo(stranger, tid, tftpData(1, ByteSpan(image).first(512)));
    answer = receive(stranger);
    ASSERT_TRUE(answer);
    EXPECT_EQ(errorText(*answer), "Unknown transfer ID");

    // The stranger sent this very block already; ACK 1 now shows the transfer was still waiting
    // for it from the console.
    sendTo(console, tid, tftpData(1, ByteSpan(image).first(512)));
    answer = receive(console);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, ack(1));
    sendTo(console, tid, tftpData(2, ByteSpan(image).subspan(512)));
    answer = receive(console);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, ack(2));
    EXPECT_EQ(ntohs(from.sin_port), tid);
    EXPECT_EQ(device.profile().version, "1.00.70");

    // Out of its boot loader the device has no TFTP server.
    device.setMode(DeviceMode::Application);
    // The same probe drew an error packet earlier; now there is not even that, so receive() runs
    // through all its rounds.
    sendTo(console, server.boundTftpPort(), request(TFTP_RRQ, "$$$", "octet"));
    EXPECT_FALSE(receive(console));
}

}  // namespace
}  // namespace zeda::sim
