/*
 * Runs the TFTP client against a small UDP server that lives in its own thread on the loopback
 * address. A test picks a Script, which decides when the server answers, refuses, loses a block or
 * falls silent, then points a client at the server's port and starts an upload or a read. The
 * server takes one datagram at a time: a request resets the transfer and gets the first answer,
 * DATA packets are stored in block order and acknowledged, and ACKs pull the next block of a read.
 * Afterwards the test compares copies of what the server recorded, taken under its mutex.
 */
#include "app/ClienteTftp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zeda {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the test server does with the requests it gets.
struct Script {
    // Error refuses the point named by errorAtBlock and behaves like Accept before it. Silence
    // still records the request but sends nothing back.
    enum class Answer { Accept, Error, Silence };
    Answer answer = Answer::Accept;
    std::uint16_t errorCode = 0;
    std::string errorText;
    int errorAtBlock = 0;   // 0: refuse the request itself; k: refuse DATA block k
    // The default of -1 matches no block, since a block number is unsigned 16-bit and never
    // negative when compared.
    int dropBlock = -1;     // ignore the first arrival of this DATA block, resending the last answer instead
    bool strayAck = false;  // and acknowledge the lost block from another port, as a stray peer would
    int muteFromBlock = 0;  // from this DATA block on, answer nothing
    Bytes content;          // served to read requests
};

Script silence()
{
    Script s;
    s.answer = Script::Answer::Silence;
    return s;
}

Script refusal(std::uint16_t code, std::string text, int atBlock = 0)
{
    Script s;
    s.answer = Script::Answer::Error;
    s.errorCode = code;
    s.errorText = std::move(text);
    s.errorAtBlock = atBlock;
    return s;
}

// Meant for reads. Empty content would still give one DATA block without bytes, which ends the
// transfer.
Script serving(Bytes content)
{
    Script s;
    s.content = std::move(content);
    return s;
}

struct Request {
    std::uint16_t opcode = 0;
    std::string name;
    std::string mode;
    std::map<std::string, std::string> options;
};

// A TFTP server on 127.0.0.1 at a port the system picks, one transfer at a
// time, answering from the port the request came to.
class TestServer {
public:
    explicit TestServer(Script script) : m_script(std::move(script))
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        EXPECT_GE(m_fd, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // The bind left the port at zero, so the chosen port has to be read back from the socket.
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // Started last, because the loop uses the socket at once and without a lock.
        m_thread = std::thread([this] { loop(); });
    }
    // The order matters: the flag ends the loop, the join waits for it, at most one poll interval
    // when idle, and only then is the socket closed. Closing first would leave the thread polling
    // a descriptor that is gone or already reused.
    ~TestServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }

    std::uint16_t port() const { return m_port; }
    std::vector<Request> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    Bytes received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // True once a block with fewer than 512 data bytes has been accepted in its turn; a new
    // request sets it back to false.
    bool complete() const
    {
        std::lock_guard lock(m_mutex);
        return m_complete;
    }

private:
    static std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

    // Every packet sent here has the same four-byte head, opcode and a 16-bit number, high byte
    // first, with optional data after it. It goes to m_peer, the sender of the last datagram
    // received.
    void send(std::uint16_t opcode, std::uint16_t number, const std::uint8_t* data = nullptr, std::size_t size = 0)
    {
        Bytes packet = {static_cast<std::uint8_t>(opcode >> 8), static_cast<std::uint8_t>(opcode),
                        static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)};
        if (data != nullptr) packet.insert(packet.end(), data, data + size);
        ::sendto(m_fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&m_peer), sizeof m_peer);
    }
    void sendError()
    {
        std::string text = m_script.errorText;
        // The message of a TFTP error packet ends with a zero byte, which size() below then
        // counts.
        text.push_back('\0');
        send(5, m_script.errorCode, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
    void sendBlock(std::uint16_t block)
    {
        // With 1300 bytes, block 3 starts at 1024 and has 276 bytes. The start is capped at the
        // content's size, so the subtraction in the next line cannot wrap below zero and a block
        // past the end is empty.
        const std::size_t start = std::min<std::size_t>((block - 1u) * 512u, m_script.content.size());
        const std::size_t size = std::min<std::size_t>(512, m_script.content.size() - start);
        send(3, block, m_script.content.data() + start, size);
    }

    void onRequest(const std::uint8_t* p, std::size_t n)
    {
        Request request;
        request.opcode = be16(p);
        std::vector<std::string> fields;
        std::string field;
        // The fields after the opcode end with a zero byte each. A last field without one is never
        // pushed and so is ignored.
        for (std::size_t i = 2; i < n; ++i) {
            if (p[i] == 0) {
                fields.push_back(field);
                field.clear();
            } else {
                field.push_back(static_cast<char>(p[i]));
            }
        }
        if (fields.size() >= 2) {
            request.name = fields[0];
            request.mode = fields[1];
            // Names and values alternate from the third field on; a last name without a value is
            // skipped.
            for (std::size_t i = 2; i + 1 < fields.size(); i += 2)
                request.options[fields[i]] = fields[i + 1];
        }
        {
            // Recorded before any answer is chosen, so a test can count requests that were refused
            // or left unanswered. The lock ends with this block, as sending needs none.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            m_received.clear();
            m_complete = false;
        }
        m_expected = 1;
        if (m_script.answer == Script::Answer::Silence) return;
        if (m_script.answer == Script::Answer::Error && m_script.errorAtBlock == 0) return sendError();
        // A read gets its first block at once, without an option answer, so it runs with blocks of
        // 512 bytes whatever was asked.
        if (request.opcode == 1) return sendBlock(1);
        // Options asked for are acknowledged with an OACK, as servers do.
        if (!request.options.empty()) {
            // send puts a 16-bit number after the opcode, but an OACK has its text there. 0x626C
            // is the letters b and l, so passing them as the number and the array from its third
            // byte on gives the full option text.
            static const std::uint8_t options[] = {'b', 'l', 'k', 's', 'i', 'z', 'e', 0, '5', '1', '2', 0};
            // Kept so that losing block 1 repeats the OACK instead of an ACK for block 0.
            m_firstAnswerIsOack = true;
            return send(6, 0x626C, options + 2, sizeof options - 2);  // opcode, then "blksize" starts at byte 2
        }
        m_firstAnswerIsOack = false;
        send(4, 0);
    }

    void onData(const std::uint8_t* p, std::size_t n)
    {
        const std::uint16_t block = be16(p + 2);
        if (m_script.muteFromBlock > 0 && block >= m_script.muteFromBlock) return;
        // m_dropped is not reset, so the block is lost once per server and its next arrival is
        // handled normally.
        if (block == m_script.dropBlock && !m_dropped) {
            // As a server whose timer ran out waiting for the lost block.
            m_dropped = true;
            // The new socket is not bound, so the system gives it another port than the server's.
            // A client that accepted this ACK would move past a block that was not stored.
            if (m_script.strayAck) {
                const int stray = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
                const Bytes ack = {0, 4, static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)};
                ::sendto(stray, ack.data(), ack.size(), 0, reinterpret_cast<sockaddr*>(&m_peer), sizeof m_peer);
                ::close(stray);
            }
            if (block == 1 && m_firstAnswerIsOack) {
                static const std::uint8_t options[] = {'b', 'l', 'k', 's', 'i', 'z', 'e', 0, '5', '1', '2', 0};
                return send(6, 0x626C, options + 2, sizeof options - 2);
            }
            // When block 3 is lost, the last answer was the ACK for block 2, and that is sent
            // again.
            return send(4, static_cast<std::uint16_t>(block - 1));
        }
        if (m_script.answer == Script::Answer::Error && block == m_script.errorAtBlock) return sendError();
        // Only the block that is next in order is stored, so a resent one does not put its bytes
        // in twice.
        if (block == m_expected) {
            std::lock_guard lock(m_mutex);
            m_received.insert(m_received.end(), p + 4, p + n);
            m_complete = n - 4 < 512;
            ++m_expected;
        }
        // With m_expected at 4, a second block 3 is acknowledged again, while a block 5 gets no
        // answer because 4 is still missing.
        if (block < m_expected) send(4, block);  // a new block, or a resent one whose ACK was lost
    }

    void loop()
    {
        std::uint8_t buffer[2048];
        while (!m_stop) {
            // The short wait lets the loop see m_stop soon, even when no datagram arrives.
            pollfd pfd{m_fd, POLLIN, 0};
            if (::poll(&pfd, 1, 20) <= 0) continue;
            socklen_t len = sizeof m_peer;
            const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&m_peer), &len);
            // Drops errors, which are negative, and packets too short for opcode and number. The
            // handlers rely on it: they read bytes 2 and 3 unchecked and subtract 4 from the size.
            if (n < 4) continue;
            const auto size = static_cast<std::size_t>(n);
            switch (be16(buffer)) {
            case 1:
            case 2:
                onRequest(buffer, size);
                break;
            case 3:
                onData(buffer, size);
                break;
            case 4:  // a reader acknowledged a block: send the next while any is left
                // After ACK 2 of a 1300-byte file, 1024 <= 1300 holds and block 3 follows; after
                // ACK 3, 1536 is past the end and nothing is sent. The equal case gives a file of
                // exactly 512 bytes its empty second block, which tells the reader that it has
                // ended.
                if (be16(buffer + 2) * 512u <= m_script.content.size()) sendBlock(be16(buffer + 2) + 1);
                break;
            default:
                break;
            }
        }
    }

    Script m_script;
    int m_fd = -1;
    std::uint16_t m_port = 0;
    sockaddr_in m_peer{};
    std::uint16_t m_expected = 1;
    bool m_dropped = false;
    bool m_firstAnswerIsOack = false;
    std::atomic<bool> m_stop{false};
    // Guards m_requests, m_received and m_complete, which the test's thread reads. The transfer
    // state above it belongs to the server thread alone.
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    Bytes m_received;
    bool m_complete = false;
    std::thread m_thread;
};

class TftpTest : public ::testing::Test {
protected:
    TftpTest()
    {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer. Each test
        // gets a folder of its own, removed with the fixture.
        std::string pattern = (fs::temp_directory_path() / "zeda-tftp-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
    }
    ~TftpTest() override { fs::remove_all(m_folder); }

    std::string writeFile(const char* name, const Bytes& content)
    {
        const std::string path = (m_folder / name).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        return path;
    }

    static Bytes randomBytes(std::size_t size)
    {
        // Seeding with the size makes the bytes the same in every run, and the same for two files
        // of equal size.
        std::mt19937 random(size);
        Bytes bytes(size);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        return bytes;
    }

    static ClienteTftp clientFor(const TestServer& server)
    {
        ClienteTftp client;
        client.setHost("127.0.0.1");
        client.setPorta(server.port());
        return client;
    }

    fs::path m_folder;
};

TEST_F(TftpTest, UploadArrivesByteForByteWithProgressPerBlock)
{
    // Exactly 1024 full blocks, so the upload has to end with an empty block for the server to
    // count it as complete. That block brings no progress report, which is why 1024 reports are
    // expected and not 1025.
    const Bytes content = randomBytes(512 * 1024);
    const std::string path = writeFile("VT-R3 firmware.bin", content);
    TestServer server({});
    ClienteTftp client = clientFor(server);
    std::vector<std::uint64_t> progress;
    client.setProgresso([&](std::uint64_t bytes) { progress.push_back(bytes); });

    client.Enviar(path, path);

    EXPECT_TRUE(server.complete());
    EXPECT_TRUE(server.received() == content);
    const std::vector<Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].opcode, 2);
    EXPECT_EQ(requests[0].name, path);  // the local path text travels as the remote name
    EXPECT_EQ(requests[0].mode, "octet");
    EXPECT_EQ(requests[0].options.at("blksize"), "512");
    EXPECT_EQ(requests[0].options.at("tsize"), std::to_string(content.size()));

    // One report per block, in order, ending with the whole file.
    ASSERT_EQ(progress.size(), content.size() / 512);
    for (std::size_t i = 0; i < progress.size(); ++i)
        EXPECT_EQ(progress[i], (i + 1) * 512) << i;
}

// A lost block makes the server repeat its last answer: for the first block
// that is the answer to the request itself, which must not move the upload on;
// nor may an acknowledgement from another port than the transfer's.
TEST_F(TftpTest, UploadSurvivesALostBlockAndTheRepeatedAnswer)
{
    // Five full blocks and a sixth of 440 bytes, so both lost blocks, 1 and 3, have others after
    // them.
    const Bytes content = randomBytes(3000);
    const std::string path = writeFile("fw.bin", content);
    for (const auto& [lost, stray] : {std::pair{1, false}, std::pair{3, false}, std::pair{3, true}}) {
        Script script;
        script.dropBlock = lost;
        script.strayAck = stray;
        TestServer server(script);
        ClienteTftp client = clientFor(server);
        client.setTempoLimite(6s);

        // Blanks, a semicolon, text that looks like a mode and a parent folder step must all
        // travel unchanged as the name and leave the mode at octet.
        client.Enviar(path, "C:\\fw\\a b;mode=netascii\\..\\fw.bin");

        EXPECT_TRUE(server.complete()) << lost << stray;
        EXPECT_TRUE(server.received() == content) << lost << stray;
        EXPECT_EQ(server.requests().at(0).name, "C:\\fw\\a b;mode=netascii\\..\\fw.bin");
        EXPECT_EQ(server.requests().at(0).mode, "octet");
    }
}

TEST_F(TftpTest, DeviceErrorTextReachesTheCaller)
{
    struct Case {
        int atBlock;
        std::uint16_t code;
        const char* text;
    };
    const Case cases[] = {
        {3, 0, "Arquivo corrompido"},
        {0, 2, "Acesso negado ao arquivo"},
        {1, 3, "Mem\xF3ria cheia"},  // a Latin-1 text becomes UTF-8
    };
    const std::string path = writeFile("fw.bin", randomBytes(5000));
    for (const Case& c : cases) {
        TestServer server(refusal(c.code, c.text, c.atBlock));
        ClienteTftp client = clientFor(server);
        try {
            client.Enviar(path, path);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ETftp& e) {
            EXPECT_EQ(e.tipo(), ETftp::Tipo::Equipamento) << c.text;
            // Code 3 marks the one row whose text changes: the Latin-1 byte F3 comes back as the
            // two UTF-8 bytes of ó.
            const std::string expected = c.code == 3 ? "Memória cheia" : c.text;
            EXPECT_EQ(std::string(e.what()), expected);
        }
        EXPECT_FALSE(server.complete());
    }
}

TEST_F(TftpTest, LocalAndTimingFailuresHaveTheirOwnKinds)
{
    TestServer silent(silence());
    ClienteTftp client = clientFor(silent);

    try {
        client.Enviar((m_folder / "missing.bin").string(), "x");
        ADD_FAILURE() << "missing file sent";
    } catch (const ETftp& e) {
        EXPECT_EQ(e.tipo(), ETftp::Tipo::Arquivo);
    }
    // A file that cannot be read has to fail before anything is sent. The count of one request
    // further down relies on this too, as both attempts use the same server.
    EXPECT_TRUE(silent.requests().empty());

    const std::string path = writeFile("fw.bin", randomBytes(5000));
    client.setTempoResposta(300ms);
    try {
        client.Enviar(path, "fw.bin");
        ADD_FAILURE() << "silent server accepted the file";
    } catch (const ETftp& e) {
        EXPECT_EQ(e.tipo(), ETftp::Tipo::TempoEsgotado) << e.what();
    }
    EXPECT_EQ(silent.requests().size(), 1u);

    // A device that stops answering in the middle of the file.
    Script stops;
    stops.muteFromBlock = 5;
    TestServer stopping(stops);
    ClienteTftp client2 = clientFor(stopping);
    client2.setTempoSemProgresso(300ms);
    try {
        client2.Enviar(path, "fw.bin");
        ADD_FAILURE() << "stalled transfer succeeded";
    } catch (const ETftp& e) {
        EXPECT_EQ(e.tipo(), ETftp::Tipo::TempoEsgotado) << e.what();
    }
    // Blocks 1 to 4 were stored; block 5 and its repeats went unanswered.
    EXPECT_EQ(stopping.received().size(), 4u * 512u);
}

TEST_F(TftpTest, CancelEndsATransferAndAWait)
{
    const Bytes content = randomBytes(512 * 1024);
    const std::string path = writeFile("fw.bin", content);
    {
        TestServer server({});
        ClienteTftp client = clientFor(server);
        std::uint64_t last = 0;
        client.setProgresso([&](std::uint64_t bytes) { last = bytes; });
        // Turns true once 20 blocks, 10240 bytes, are reported, far from the file's end.
        client.setCancelar([&] { return last >= 20 * 512; });
        try {
            client.Enviar(path, "fw.bin");
            ADD_FAILURE() << "not cancelled";
        } catch (const ETftp& e) {
            EXPECT_EQ(e.tipo(), ETftp::Tipo::Cancelado);
        }
        EXPECT_FALSE(server.complete());
        EXPECT_LT(server.received().size(), content.size());
    }
    {
        // A device that never answers: the cancel request ends the wait
        // long before any time limit would.
        TestServer silent(silence());
        ClienteTftp client = clientFor(silent);
        // Both limits are far longer than the test may take, so only the cancel callback can end
        // the wait.
        client.setTempoResposta(10min);
        client.setTempoLimite(10min);
        const auto start = std::chrono::steady_clock::now();
        client.setCancelar([&] { return std::chrono::steady_clock::now() - start > 200ms; });
        try {
            client.Enviar(path, "fw.bin");
            ADD_FAILURE() << "not cancelled";
        } catch (const ETftp& e) {
            EXPECT_EQ(e.tipo(), ETftp::Tipo::Cancelado);
        }
    }
}

TEST_F(TftpTest, ReadsARemoteFileIntoMemory)
{
    // Sent as blocks of 512, 512 and 276 bytes; the short third one ends the read, and the last
    // progress report is the total.
    const Script script = serving(randomBytes(1300));
    TestServer server(script);
    ClienteTftp client = clientFor(server);
    std::uint64_t last = 0;
    client.setProgresso([&](std::uint64_t bytes) { last = bytes; });

    EXPECT_TRUE(client.Receber("config.dat", 5s) == script.content);
    EXPECT_EQ(last, 1300u);
    EXPECT_EQ(server.requests().at(0).opcode, 1);
    EXPECT_EQ(server.requests().at(0).name, "config.dat");
}

TEST_F(TftpTest, BootLoaderProbeIsTrueOnlyForUnsupported)
{
    struct Case {
        Script script;
        bool expected;
    };
    // The text decides, not the code: it has to begin with Unsupported, in that case. A file that
    // is served and a server that stays silent both count as no.
    const Case cases[] = {
        {refusal(4, "Unsupported request"), true},
        {refusal(0, "Unsupported"), true},
        {refusal(1, "File not found"), false},
        {refusal(0, "unsupported request"), false},
        {refusal(0, "Erro: Unsupported"), false},
        {serving({'o', 'k'}), false},
        {silence(), false},
    };
    for (const Case& c : cases) {
        TestServer server(c.script);
        ClienteTftp client;
        // Only the port is set here; the probe itself sets the host, as the check below shows.
        client.setPorta(server.port());
        EXPECT_EQ(AguardarRespostaBootLoaderTftp(client, "127.0.0.1", 300ms), c.expected) << c.script.errorText;
        EXPECT_EQ(client.Host(), "127.0.0.1");
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].opcode, 1);
        EXPECT_EQ(server.requests()[0].name, "$$$");
    }
}

}  // namespace
}  // namespace zeda
