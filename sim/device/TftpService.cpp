/*
 * Carries datagrams between the sockets and the TftpTransfer objects, which hold the protocol
 * state. After bind, the loop waits on descriptors() until nextTimerMs(), then calls readable for
 * input and runTimers for lateness. A new request creates a Transfer entry in m_transfers, keyed
 * by its socket, and later packets on that socket go through fromPeer. Entries come and go in
 * these calls, so the descriptor list must be fetched anew for each wait. One receive buffer is
 * shared by all sockets, so a packet must be used up before the next read.
 */
#include "sim/device/TftpService.h"

#include "sim/device/ReceberComDestino.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace zeda::sim {

namespace {

// Room for the largest block RFC 2348 allows and its header.
constexpr std::size_t kBuffer = TFTP_MAX_BLOCK + 4;
// Transfers at once; requests beyond are ignored (the client retries).
constexpr std::size_t kMaxTransfers = 64;

// Returns an empty descriptor when the socket cannot be created or bound, which callers must
// check. The address is already in network byte order and is stored as it is, while the port is
// converted.
UniqueFd udpSocket(Ipv4 address, std::uint16_t port, bool pktinfo)
{
    UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) return fd;
    const int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (pktinfo) ::setsockopt(fd.get(), IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = address;
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) fd.reset();
    return fd;
}

}  // namespace

TftpService::TftpService(Fleet& fleet, const Clock& clock, TftpTiming timing, bool verbose)
    : m_fleet(fleet), m_clock(clock), m_timing(timing), m_verbose(verbose), m_buffer(kBuffer)
{
}

TftpService::~TftpService() = default;

void TftpService::bind(Ipv4 address, std::uint16_t port)
{
    m_requests = udpSocket(address, port, true);
    if (!m_requests) {
        throw std::system_error(errno, std::generic_category(),
                                "bind TFTP " + IPParaTexto(address) + ":" + std::to_string(port));
    }
    // With port 0 the system picked the port, so the real one is read back from the socket.
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ::getsockname(m_requests.get(), reinterpret_cast<sockaddr*>(&sa), &len);
    m_boundPort = ntohs(sa.sin_port);
}

std::vector<int> TftpService::descriptors() const
{
    std::vector<int> out;
    if (m_requests) out.push_back(m_requests.get());
    for (const auto& entry : m_transfers)
        out.push_back(entry.first);
    return out;
}

void TftpService::readable(int fd)
{
    if (m_requests && fd == m_requests.get()) {
        request();
        return;
    }
    // A descriptor listed earlier may have lost its transfer since, for example in runTimers; it
    // is then ignored.
    const auto it = m_transfers.find(fd);
    if (it == m_transfers.end()) return;
    fromPeer(it->second);
    if (it->second.transfer->finished() || !servesTftp(*it->second.device)) m_transfers.erase(it);
}

void TftpService::sendTo(int fd, const Endpoint& to, const Bytes& packet)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(to.port);
    sa.sin_addr.s_addr = to.ip;
    // A failed send is treated like a datagram lost on the way: it is logged at most, and
    // runTimers repeats the packet if the transfer kept it for retransmission.
    if (::sendto(fd, packet.data(), packet.size(), MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa),
                 sizeof sa) < 0 &&
        m_verbose) {
        std::fprintf(stderr, "tftp send to %s:%u failed: %s\n", IPParaTexto(to.ip).c_str(), to.port,
                     std::strerror(errno));
    }
}

void TftpService::request()
{
    for (;;) {
        const auto read = ReceberComDestino(m_requests.get(), m_buffer);
        if (!read) return;
        const Ipv4 destination = read->destino;
        const std::size_t len = read->tamanho;
        SimDevice* device = nullptr;
        // Several devices may be listed under one address; the first that serves TFTP takes the
        // request.
        for (SimDevice* d : m_fleet.withAddress(destination)) {
            if (servesTftp(*d)) {
                device = d;
                break;
            }
        }
        const Endpoint from{read->origemIp, read->origemPorta};
        if (m_verbose) {
            std::fprintf(stderr, "tftp %s:%u -> %s %zu bytes, %s\n", IPParaTexto(from.ip).c_str(), from.port,
                         IPParaTexto(destination).c_str(), len, device ? "served" : "no server there");
        }
        // The datagram has already been read, so skipping it moves on to the next one waiting.
        if (!device || m_transfers.size() >= kMaxTransfers) continue;

        Transfer t;
        // A fresh port on the device's own address is the transfer's identifier.
        t.fd = udpSocket(device->profile().ip, 0, false);
        if (!t.fd) continue;
        t.device = device;
        t.peer = from;
        // The transfer keeps using this host after t is moved into the map; holding it by pointer
        // keeps its address unchanged. The device is a plain pointer and must outlive the
        // transfer.
        t.host = std::make_unique<DeviceTftp>(*device);
        t.transfer = std::make_unique<TftpTransfer>(*t.host, m_timing);
        const Bytes first =
            t.transfer->request(ByteSpan(m_buffer.data(), len), m_clock.nowMs());
        sendTo(t.fd.get(), from, first);
        // A refused request is finished at once: its error has been sent, and t goes away with its
        // socket at the end of this pass without entering the map.
        if (!t.transfer->finished()) {
            const int fd = t.fd.get();
            m_transfers.emplace(fd, std::move(t));
        }
    }
}

// Reads until the socket is empty or the transfer ends. It does not erase the entry itself;
// readable does that afterwards, so t stays valid throughout.
void TftpService::fromPeer(Transfer& t)
{
    for (;;) {
        sockaddr_in peer{};
        socklen_t peerLen = sizeof peer;
        const ssize_t len = ::recvfrom(t.fd.get(), m_buffer.data(), m_buffer.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&peer), &peerLen);
        if (len < 0) return;
        const Endpoint from{peer.sin_addr.s_addr, ntohs(peer.sin_port)};
        if (!(from == t.peer)) {
            // Someone else's packet: told so, and the transfer goes on.
            sendTo(t.fd.get(), from, tftpError({TFTP_ERR_UNKNOWN_TID, "Unknown transfer ID"}));
            continue;
        }
        // Checked for each packet, since the device may have stopped serving since the last one.
        if (!servesTftp(*t.device)) return;
        const ByteSpan packet(m_buffer.data(), static_cast<std::size_t>(len));
        if (const std::optional<Bytes> answer = t.transfer->receive(packet, m_clock.nowMs())) {
            sendTo(t.fd.get(), t.peer, *answer);
        }
        if (t.transfer->finished()) return;
    }
}

// The earliest deadline of the transfers, or nothing when none is waiting, so the loop need not
// wake for TFTP.
std::optional<std::int64_t> TftpService::nextTimerMs() const
{
    std::optional<std::int64_t> next;
    for (const auto& entry : m_transfers) {
        const std::optional<std::int64_t> due = entry.second.transfer->deadline();
        if (due && (!next || *due < *next)) next = due;
    }
    return next;
}

void TftpService::runTimers()
{
    const std::int64_t now = m_clock.nowMs();
    // poll may finish a transfer by giving it up, so the test for removal comes after it. erase
    // hands back the next entry, which is why the iterator advances only in the other branch.
    for (auto it = m_transfers.begin(); it != m_transfers.end();) {
        Transfer& t = it->second;
        if (servesTftp(*t.device)) {
            if (const std::optional<Bytes> again = t.transfer->poll(now)) sendTo(t.fd.get(), t.peer, *again);
        }
        if (t.transfer->finished() || !servesTftp(*t.device)) {
            it = m_transfers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace zeda::sim
