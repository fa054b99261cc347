#include "sim/device/FleetServer.h"

#include "tests/unit/sim/SimTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <optional>

namespace zeda::sim {
namespace {

using namespace zeda::sim::testing;

// Loopback unicast on ports the system picks; the device lives at 127.0.0.1.
class SimServerTest : public ::testing::Test {
protected:
    SystemClock clock;
    Fleet fleet{clock, DeviceTiming{20, 10}};
    std::optional<FleetServer> server;
    UniqueFd console;
    sockaddr_in device{};
    sockaddr_in lastFrom{};

    void SetUp() override
    {
        DeviceProfile p = defaultProfile(ip("127.0.0.1"));
        p.port = 0;  // bound wherever the system says
        fleet.add(p);
        ServerOptions options;
        options.bindAddress = ip("127.0.0.1");
        options.audioPort = 0;
        server.emplace(fleet, clock, options);
        server->bind();
        ASSERT_NE(server->boundPort(0), 0);

        console.reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        ASSERT_TRUE(console);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = ip("127.0.0.1");
        ASSERT_EQ(::bind(console.get(), reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        device = local;
        device.sin_port = htons(server->boundPort(0));
    }

    void send(const Bytes& b)
    {
        ASSERT_EQ(::sendto(console.get(), b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&device), sizeof device),
                  static_cast<ssize_t>(b.size()));
    }

    // Runs the server until the console socket receives something (at most about a second).
    std::optional<Bytes> receive()
    {
        for (int round = 0; round < 100; ++round) {
            server->runOnce(5);
            pollfd pfd{console.get(), POLLIN, 0};
            if (::poll(&pfd, 1, 5) == 1) {
                Bytes b(2048);
                socklen_t len = sizeof lastFrom;
                const ssize_t n =
                    ::recvfrom(console.get(), b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&lastFrom), &len);
                if (n < 0) return std::nullopt;
                b.resize(static_cast<std::size_t>(n));
                return b;
            }
        }
        return std::nullopt;
    }
};

TEST_F(SimServerTest, AnswersFromTheDeviceAddressAndDeliversNotificationsUntilAcknowledged)
{
    send({0x10, 0x00, 0x02, 0x00});
    const std::optional<Bytes> answer = receive();
    ASSERT_TRUE(answer);
    Bytes expected = {0x11, 0x00, 0x02, 0x00};
    const NumSerie serial = fleet.at(0).profile().serial;
    expected.insert(expected.end(), serial.begin(), serial.end());
    EXPECT_EQ(*answer, expected);
    EXPECT_EQ(lastFrom.sin_addr.s_addr, ip("127.0.0.1"));
    EXPECT_EQ(lastFrom.sin_port, device.sin_port);

    send(wire(sync(77, 0, 0)));
    const std::optional<Bytes> synced = receive();
    ASSERT_TRUE(synced);
    EXPECT_EQ(open(*synced)->Identificador(), 77u);

    // A notification made through the control interface reaches the console that synchronised...
    ControlInterpreter control(fleet, *server);
    EXPECT_EQ(control.execute("notify all 5").line, "ok 1");
    const std::optional<Bytes> first = receive();
    ASSERT_TRUE(first);
    auto n = open(*first);
    EXPECT_EQ(n->Subtipo, SUB_NOTIFICACAO);
    EXPECT_EQ(n->Codigo, 5);
    // ...comes again while unacknowledged, and stops once acknowledged.
    const std::optional<Bytes> again = receive();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
    TComandoVTR1 ack(5, 6);
    ack.Pacote = 1;
    ack.Referencia = n->Pacote;
    ack.Sequencia = n->Sequencia;
    send(wire(ack));
    for (int round = 0; round < 100 && fleet.at(0).pendingNotifications() > 0; ++round)
        server->runOnce(5);
    EXPECT_EQ(fleet.at(0).pendingNotifications(), 0u);
    EXPECT_EQ(fleet.at(0).counters().notificationsAcked, 1u);

    // This server has no image socket: a frame asked for is refused, not sent into nothing.
    EXPECT_EQ(control.execute("image all").line, "err no image port (--image-port)");
}

TEST_F(SimServerTest, ConfigurarIPIsAnsweredFromTheNewAddress)
{
    // Any 127.x address is on loopback, so the device can answer from one it was just given.
    TComandoVTR1 c(1, 4);
    c.Pacote = 3;
    c.AdicionarBytes(fleet.at(0).profile().serial);
    c.AdicionarDWord(ip("127.0.0.9"));
    send(wire(c));
    const std::optional<Bytes> answer = receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(open(*answer)->Identificador(), 3u);
    EXPECT_EQ(lastFrom.sin_addr.s_addr, ip("127.0.0.9"));
    EXPECT_EQ(lastFrom.sin_port, device.sin_port);

    // The old address no longer reaches it.
    const std::uint64_t before = fleet.at(0).counters().received;
    const std::uint64_t datagrams = server->stats().received;
    send({0x10, 0x00, 0x02, 0x00});
    for (int round = 0; round < 200 && server->stats().received == datagrams; ++round)
        server->runOnce(5);
    EXPECT_EQ(server->stats().received, datagrams + 1);
    EXPECT_EQ(fleet.at(0).counters().received, before);
}

}  // namespace
}  // namespace zeda::sim
