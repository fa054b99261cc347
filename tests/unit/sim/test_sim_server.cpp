#include "sim/device/FleetServer.h"

#include "tests/unit/sim/SimTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

namespace zeda::sim {
namespace {

using namespace zeda::sim::testing;

// Loopback unicast on ports the system picks: the server answers from the
// device's address and port, through real sockets.
TEST(FleetServer, AnswersUnicastOnLoopbackFromTheDeviceAddress)
{
    SystemClock clock;
    Fleet fleet(clock);
    DeviceProfile p = defaultProfile(ip("127.0.0.1"));
    p.port = 0;  // bound wherever the system says
    fleet.add(p);
    ServerOptions options;
    options.bindAddress = ip("127.0.0.1");
    options.audioPort = 0;
    FleetServer server(fleet, clock, options);
    server.bind();
    const std::uint16_t port = server.boundPort(0);
    ASSERT_NE(port, 0);

    UniqueFd console(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(console);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = ip("127.0.0.1");
    ASSERT_EQ(::bind(console.get(), reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    sockaddr_in to = local;
    to.sin_port = htons(port);
    const Bytes request = {0x10, 0x00, 0x02, 0x00};
    ASSERT_EQ(::sendto(console.get(), request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              4);

    Bytes answer(64);
    sockaddr_in from{};
    ssize_t n = -1;
    for (int round = 0; round < 100 && n < 0; ++round) {
        server.runOnce(10);
        pollfd pfd{console.get(), POLLIN, 0};
        if (::poll(&pfd, 1, 10) == 1) {
            socklen_t len = sizeof from;
            n = ::recvfrom(console.get(), answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
        }
    }
    ASSERT_EQ(n, 12);
    answer.resize(12);
    Bytes expected = {0x11, 0x00, 0x02, 0x00};
    expected.insert(expected.end(), p.serial.begin(), p.serial.end());
    EXPECT_EQ(answer, expected);
    EXPECT_EQ(from.sin_addr.s_addr, ip("127.0.0.1"));
    EXPECT_EQ(ntohs(from.sin_port), port);
    EXPECT_EQ(server.stats().received, 1u);
    EXPECT_EQ(server.stats().sent, 1u);
}

}  // namespace
}  // namespace zeda::sim
