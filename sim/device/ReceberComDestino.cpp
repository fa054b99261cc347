/*
 * Reads one datagram with recvmsg and finds its destination address in the control data that
 * arrives beside the payload.
 */
#include "sim/device/ReceberComDestino.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace zeda::sim {

std::optional<DatagramaRecebido> ReceberComDestino(int fd, std::span<std::uint8_t> buffer)
{
    sockaddr_in peer{};
    iovec iov{buffer.data(), buffer.size()};
    // Aligned for cmsghdr because the CMSG macros read headers in place.
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr msg{};
    msg.msg_name = &peer;
    msg.msg_namelen = sizeof peer;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t len = ::recvmsg(fd, &msg, MSG_DONTWAIT);
    // Every receive error ends here, not only an empty queue; an empty datagram still gives a
    // result with length 0.
    if (len < 0) return std::nullopt;
    DatagramaRecebido r;
    // A datagram longer than the buffer is cut, and this is the stored length.
    r.tamanho = static_cast<std::size_t>(len);
    r.origemIp = peer.sin_addr.s_addr;
    r.origemPorta = ntohs(peer.sin_port);
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            r.destino = info.ipi_addr.s_addr;
        }
    }
    return r;
}

}  // namespace zeda::sim
