/*
 * Runs the network side of the fleet: it polls the sockets, hands each datagram to the devices it
 * addresses and sends their answers from the devices' own addresses. Input passes through
 * receiveFrom and deliver; output passes through schedule, which applies faults and delays, then
 * transmit and rawSend. A datagram the kernel has no room for waits in its socket's backlog until
 * poll reports room. The fleet must be filled before bind, which opens sockets only for the ports
 * known by then. Each runOnce ends with the timers, so delayed datagrams and resends do not depend
 * on traffic.
 */
#include "sim/device/FleetServer.h"

#include "sim/device/ReceberComDestino.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <system_error>

namespace zeda::sim {

namespace {

// Larger than the biggest UDP payload over IPv4, 65507 bytes, so no datagram is cut.
constexpr std::size_t kMaxDatagram = 65536;
// Datagrams read from one socket before timers and other sockets get a turn.
constexpr int kReadBatch = 512;

[[noreturn]] void throwErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// With `pktinfo` the kernel reports the address each datagram was sent to. One socket serves many
// device addresses, so this is what tells them apart.
UniqueFd openUdp(Ipv4 address, std::uint16_t port, int bufferBytes, bool pktinfo)
{
    UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) throwErrno("socket");
    const int one = 1;
    // The console may hold the same port on a device address in the same namespace.
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (pktinfo && ::setsockopt(fd.get(), IPPROTO_IP, IP_PKTINFO, &one, sizeof one) != 0) throwErrno("IP_PKTINFO");
    // Best effort: the system caps these at its maximum.
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    // An Ipv4 is already in network byte order; only the port needs converting.
    sa.sin_addr.s_addr = address;
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        throwErrno("bind " + IPParaTexto(address) + ":" + std::to_string(port));
    }
    return fd;
}

// Needed when port 0 was asked for, since the kernel then chooses the port.
std::uint16_t localPortOf(int fd)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) throwErrno("getsockname");
    return ntohs(sa.sin_port);
}

}  // namespace

FleetServer::FleetServer(Fleet& fleet, const Clock& clock, ServerOptions options)
    : m_fleet(fleet), m_clock(clock), m_options(options), m_random(options.seed), m_receiveBuffer(kMaxDatagram)
{
}

FleetServer::~FleetServer() = default;

void FleetServer::bind()
{
    for (std::uint16_t port : m_fleet.ports()) {
        Socket s;
        s.fd = openUdp(m_options.bindAddress, port, m_options.bufferBytes, true);
        // The fleet's port stays the lookup key even where the kernel bound another one.
        s.fleetPort = port;
        s.boundPort = localPortOf(s.fd.get());
        m_sockets.push_back(std::move(s));
    }
    if (m_options.imagePort > 0) {
        Socket s;
        s.fd = openUdp(m_options.bindAddress, static_cast<std::uint16_t>(m_options.imagePort), m_options.bufferBytes,
                       true);
        s.boundPort = localPortOf(s.fd.get());
        s.image = true;
        m_sockets.push_back(std::move(s));
    }
    if (m_options.audioPort > 0) {
        m_audio = openUdp(m_options.bindAddress, static_cast<std::uint16_t>(m_options.audioPort), 1 << 20, true);
    }
}

void FleetServer::bindTftp(std::uint16_t port, TftpTiming timing)
{
    auto tftp = std::make_unique<TftpService>(m_fleet, m_clock, timing, m_options.verbose);
    tftp->bind(m_options.bindAddress, port);
    // Stored only after binding, so an exception above leaves the previous service in place.
    m_tftp = std::move(tftp);
}

std::vector<Ipv4> FleetServer::foreignAddresses() const
{
    std::vector<Ipv4> out;
    std::set<Ipv4> seen;
    for (std::size_t i = 0; i < m_fleet.size(); ++i) {
        const Ipv4 ip = m_fleet.at(i).profile().ip;
        // Devices on different ports may share an address, which is probed once.
        if (!seen.insert(ip).second) continue;
        // Binding succeeds exactly for addresses of this namespace.
        UniqueFd probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        // The port stays 0, so the kernel picks a free one and a port in use cannot make the probe
        // fail.
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = ip;
        if (probe && ::bind(probe.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 &&
            errno == EADDRNOTAVAIL) {
            out.push_back(ip);
        }
    }
    return out;
}

// Returns 0 when no socket serves that fleet port.
std::uint16_t FleetServer::boundPort(std::uint16_t fleetPort) const
{
    for (const Socket& s : m_sockets) {
        if (!s.image && s.fleetPort == fleetPort) return s.boundPort;
    }
    return 0;
}

// Replaces an earlier callback for the same descriptor. The descriptor is polled from the next
// runOnce on.
void FleetServer::watch(int fd, std::function<void()> onReadable)
{
    m_watches[fd] = std::move(onReadable);
}

void FleetServer::unwatch(int fd)
{
    m_watches.erase(fd);
}

FleetServer::Socket* FleetServer::socketFor(std::uint16_t fleetPort)
{
    for (Socket& s : m_sockets) {
        if (!s.image && s.fleetPort == fleetPort) return &s;
    }
    return nullptr;
}

void FleetServer::runOnce(int timeoutMs)
{
    // The entries go in as fleet and image sockets, audio, watches, TFTP. The walk over the
    // results below uses the same order, so both must change together.
    std::vector<pollfd> fds;
    fds.reserve(m_sockets.size() + m_watches.size() + 1);
    for (const Socket& s : m_sockets) {
        // POLLOUT is asked for only with a backlog; an idle UDP socket is nearly always writable,
        // and poll would return at once each time.
        fds.push_back({s.fd.get(), static_cast<short>(POLLIN | (s.backlog.empty() ? 0 : POLLOUT)), 0});
    }
    if (m_audio) fds.push_back({m_audio.get(), POLLIN, 0});
    for (const auto& w : m_watches)
        fds.push_back({w.first, POLLIN, 0});
    const std::size_t firstTftp = fds.size();
    if (m_tftp) {
        for (int fd : m_tftp->descriptors())
            fds.push_back({fd, POLLIN, 0});
    }

    const std::int64_t now = m_clock.nowMs();
    const std::int64_t untilTimer = std::max<std::int64_t>(0, nextTimerMs() - now);
    // With a timeout of 100 ms and a timer due in 30 ms, poll waits 30 ms; an overdue timer makes
    // it 0.
    const int wait = static_cast<int>(std::min<std::int64_t>(timeoutMs, untilTimer));
    const int ready = ::poll(fds.data(), fds.size(), wait);
    // A signal counts as nothing ready, and the timers still run.
    if (ready < 0 && errno != EINTR) throwErrno("poll");

    if (ready > 0) {
        std::size_t i = 0;
        for (Socket& s : m_sockets) {
            const short ev = fds[i++].revents;
            if (ev & POLLOUT) {
                // Stops at the first datagram that finds no room. One that fails for another
                // reason also yields true and is removed, so it cannot block those behind it.
                while (!s.backlog.empty() && rawSend(s, s.backlog.front().first, s.backlog.front().second)) {
                    s.backlog.pop_front();
                }
            }
            if (ev & (POLLIN | POLLERR)) receiveFrom(s);
        }
        // The index advances only if there is an audio socket, just as its entry was added only
        // then.
        if (m_audio && (fds[i++].revents & POLLIN)) receiveAudio();
        // Ready watches are noted here and called last, after the TFTP sockets.
        std::vector<int> readable;
        for (; i < firstTftp; ++i) {
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) readable.push_back(fds[i].fd);
        }
        // A transfer that ends closes its socket, so each is looked up again.
        for (; i < fds.size(); ++i) {
            if (fds[i].revents & (POLLIN | POLLERR)) m_tftp->readable(fds[i].fd);
        }
        // A callback may unwatch descriptors, its own or others'.
        for (int fd : readable) {
            const auto it = m_watches.find(fd);
            if (it != m_watches.end()) {
                // The copy keeps the function alive while it runs, even if it unwatches its own
                // descriptor.
                const std::function<void()> callback = it->second;
                callback();
            }
        }
    }
    runTimers();
}

// The returned span points into the shared receive buffer and holds only until the next read.
std::optional<ByteSpan> FleetServer::readDatagram(int fd, Endpoint& from, Ipv4& destination)
{
    const auto read = ReceberComDestino(fd, m_receiveBuffer);
    if (!read) return std::nullopt;
    destination = read->destino;
    from = Endpoint{read->origemIp, read->origemPorta};
    return ByteSpan(m_receiveBuffer.data(), read->tamanho);
}

void FleetServer::receiveFrom(Socket& socket)
{
    // Whatever is left after a full batch stays in the kernel, and the next poll reports the
    // socket again.
    for (int n = 0; n < kReadBatch; ++n) {
        Endpoint from;
        Ipv4 destination = 0;
        const std::optional<ByteSpan> read = readDatagram(socket.fd.get(), from, destination);
        if (!read) return;
        ++m_stats.received;
        const ByteSpan data = *read;
        if (socket.image) {
            receiveImage(data, destination);
            continue;
        }
        // The lookup takes the fleet's port, not the bound one, because the fleet's tables are
        // built from the profiles.
        const std::span<SimDevice* const> found = m_fleet.recipients({destination, socket.fleetPort});
        // Copied because a command can change a device's address, and with it the table the span
        // points into.
        m_recipients.assign(found.begin(), found.end());
        const std::vector<SimDevice*>& devices = m_recipients;
        // A lone device reached through a broadcast address still counts as broadcast, because its
        // own address differs from the destination. The size test first keeps front() from being
        // called on an empty list.
        const bool broadcast = devices.size() != 1 || devices.front()->profile().ip != destination;
        if (m_options.verbose) {
            std::fprintf(stderr, "in  %s:%u -> %s:%u %zu bytes, %zu device(s)\n", IPParaTexto(from.ip).c_str(),
                         from.port, IPParaTexto(destination).c_str(), socket.boundPort, data.size(), devices.size());
        }
        for (SimDevice* device : devices)
            deliver(*device, data, from, broadcast);
    }
}

// An image acknowledgement for the device at `destination`.
void FleetServer::receiveImage(const ByteSpan& data, Ipv4 destination)
{
    // The image port says nothing about the device's port, so the address alone decides: the first
    // device there that is not silent takes the datagram.
    for (std::size_t i = 0; i < m_fleet.size(); ++i) {
        SimDevice& device = m_fleet.at(i);
        if (device.profile().ip != destination || device.profile().faults.silent) continue;
        for (Datagram& d : device.receiveImage(data))
            schedule(device, d, 0);
        if (const auto due = device.nextDeadlineMs()) m_nextDevicePollMs = std::min(m_nextDevicePollMs, *due);
        return;
    }
}

// Faults strike here on the way in and again in schedule on the way out. With a drop rate of 50
// percent and no duplicates, a command with one answer gets it through about one time in four.
void FleetServer::deliver(SimDevice& device, ByteSpan data, const Endpoint& from, bool broadcast)
{
    const FaultSettings& faults = device.profile().faults;
    if (faults.silent) return;
    if (m_random.percent(faults.dropPercent)) {
        ++m_stats.dropped;
        return;
    }
    const int copies = m_random.percent(faults.dupPercent) ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
        // A duplicated datagram is really handed over twice, so the device handles it twice and
        // may answer twice.
        const std::vector<Datagram> answers = device.receive(data, from);
        // A command may have started notifications or transfer timers.
        if (const auto due = device.nextDeadlineMs()) m_nextDevicePollMs = std::min(m_nextDevicePollMs, *due);
        for (const Datagram& d : answers) {
            // Spread answers to a broadcast like devices that do not all answer in the same instant.
            const int extra = broadcast && m_options.spreadMs > 0
                                  ? static_cast<int>(m_random.below(static_cast<std::uint64_t>(m_options.spreadMs)))
                                  : 0;
            schedule(device, d, extra);
        }
    }
}

// For datagrams that do not come out of receive or poll. The device's deadline is read again
// because sending may come with a new timer.
void FleetServer::send(SimDevice& from, Datagram datagram)
{
    schedule(from, datagram, 0);
    if (const auto due = from.nextDeadlineMs()) m_nextDevicePollMs = std::min(m_nextDevicePollMs, *due);
}

void FleetServer::schedule(SimDevice& from, const Datagram& datagram, int extraDelayMs)
{
    const FaultSettings& faults = from.profile().faults;
    if (faults.silent) return;
    // Drawn once for the datagram, before any copies are made, so a dropped one leaves no
    // duplicate behind.
    if (m_random.percent(faults.dropPercent)) {
        ++m_stats.dropped;
        return;
    }
    const int copies = m_random.percent(faults.dupPercent) ? 2 : 1;
    const int delay = faults.delayMs + extraDelayMs;
    for (int c = 0; c < copies; ++c) {
        if (delay <= 0) {
            transmit(from, datagram);
        } else {
            // The running number keeps keys distinct and preserves order among datagrams due in
            // the same millisecond. The device pointer stays valid while the fleet grows, since
            // the fleet holds each device by unique_ptr.
            m_delayed.emplace(DelayKey{m_clock.nowMs() + delay, m_order++}, std::make_pair(&from, datagram));
        }
    }
}

void FleetServer::transmit(SimDevice& from, const Datagram& datagram)
{
    Socket* socket = nullptr;
    if (datagram.image) {
        for (Socket& s : m_sockets) {
            if (s.image) socket = &s;
        }
    } else {
        socket = socketFor(from.profile().port);
    }
    // Without a matching socket, such as an image datagram when no image port is set, nothing is
    // sent.
    if (!socket) return;
    if (m_options.verbose) {
        std::fprintf(stderr, "out %s:%u -> %s:%u %zu bytes\n", IPParaTexto(from.profile().ip).c_str(),
                     socket->boundPort, IPParaTexto(datagram.to.ip).c_str(), datagram.to.port, datagram.data.size());
    }
    // Keep order behind datagrams already waiting for room.
    if (!socket->backlog.empty() || !rawSend(*socket, from.profile().ip, datagram)) {
        // The source address is stored along with the datagram, so it leaves from the address the
        // device had when it was queued.
        socket->backlog.emplace_back(from.profile().ip, datagram);
        ++m_stats.backlogged;
    }
}

// False when the socket has no room now (the datagram should wait); other
// errors count and drop the datagram, as a real network would lose it.
bool FleetServer::rawSend(Socket& socket, Ipv4 source, const Datagram& datagram)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(datagram.to.port);
    to.sin_addr.s_addr = datagram.to.ip;
    iovec iov{const_cast<std::uint8_t*>(datagram.data.data()), datagram.data.size()};
    // Aligned because the CMSG macros access this buffer as a cmsghdr.
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr msg{};
    msg.msg_name = &to;
    msg.msg_namelen = sizeof to;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst.s_addr = source;  // the answer leaves from the device's own address
    // Copied bytewise, as the data area need not be aligned for in_pktinfo.
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    if (::sendmsg(socket.fd.get(), &msg, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) {
        ++m_stats.sent;
        return true;
    }
    // ENOBUFS is handled like a full socket buffer: the datagram waits instead of being counted as
    // an error.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) return false;
    ++m_stats.sendErrors;
    if (m_options.verbose) {
        std::fprintf(stderr, "send from %s failed: %s\n", IPParaTexto(source).c_str(),
                     std::error_code(errno, std::generic_category()).message().c_str());
    }
    // True here means finished with, not sent; the caller must not queue it.
    return true;
}

void FleetServer::runTimers()
{
    const std::int64_t now = m_clock.nowMs();
    if (m_tftp) m_tftp->runTimers();
    while (!m_delayed.empty() && m_delayed.begin()->first.first <= now) {
        // Taken out of the map before sending, so the entry is gone whatever transmit does and the
        // datagram need not be copied.
        auto node = m_delayed.extract(m_delayed.begin());
        transmit(*node.mapped().first, node.mapped().second);
    }
    // Spares a walk over the whole fleet until the earliest known deadline. The other methods only
    // ever lower this value, so a new deadline is not missed.
    if (now < m_nextDevicePollMs) return;
    std::int64_t next = INT64_MAX;
    for (std::size_t i = 0; i < m_fleet.size(); ++i) {
        SimDevice& device = m_fleet.at(i);
        const auto due = device.nextDeadlineMs();
        if (!due) continue;
        if (*due <= now) {
            // Resends go through the faults like everything else the device says.
            for (const Datagram& d : device.poll())
                schedule(device, d, 0);
        }
        // Asked again because poll may have moved or cleared the deadline. The minimum is rebuilt
        // from all devices here, the one place where it can rise.
        if (const auto again = device.nextDeadlineMs()) next = std::min(next, *again);
    }
    m_nextDevicePollMs = next;
}

// With nothing pending this is INT64_MAX, and the caller's timeout alone limits the wait.
std::int64_t FleetServer::nextTimerMs() const
{
    std::int64_t next = m_nextDevicePollMs;
    if (!m_delayed.empty()) next = std::min(next, m_delayed.begin()->first.first);
    if (m_tftp) {
        if (const std::optional<std::int64_t> due = m_tftp->nextTimerMs()) next = std::min(next, *due);
    }
    return next;
}

}  // namespace zeda::sim
