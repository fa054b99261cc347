// The fleet's audio port: one wildcard socket; IP_PKTINFO tells which
// device a sound command was sent to. The device's piece requests leave from
// its command port, through its faults, like everything else it sends.

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "sim/device/FleetServer.h"

namespace zeda::sim {

namespace {
// Datagrams read before timers and other sockets get a turn.
constexpr int kAudioBatch = 256;
}  // namespace

void FleetServer::receiveAudio()
{
    for (int n = 0; n < kAudioBatch; ++n) {
        sockaddr_in peer{};
        iovec iov{m_receiveBuffer.data(), m_receiveBuffer.size()};
        alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))];
        msghdr msg{};
        msg.msg_name = &peer;
        msg.msg_namelen = sizeof peer;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t len = ::recvmsg(m_audio.get(), &msg, MSG_DONTWAIT);
        if (len < 0) return;
        ++m_stats.audioReceived;
        Ipv4 destination = 0;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                destination = info.ipi_addr.s_addr;
            }
        }
        const Endpoint from{peer.sin_addr.s_addr, ntohs(peer.sin_port)};
        const ByteSpan data(m_receiveBuffer.data(), static_cast<std::size_t>(len));
        // Sounds are sent to one device: a broadcast reaches nobody.
        for (SimDevice* device : m_fleet.withAddress(destination)) {
            const FaultSettings& faults = device->profile().faults;
            if (faults.silent) continue;
            if (m_random.percent(faults.dropPercent)) {
                ++m_stats.dropped;
                continue;
            }
            for (const Datagram& d : device->receiveAudio(data, from))
                schedule(*device, d, 0);
            if (const auto due = device->nextDeadlineMs()) m_nextDevicePollMs = std::min(m_nextDevicePollMs, *due);
        }
    }
}

}  // namespace zeda::sim
