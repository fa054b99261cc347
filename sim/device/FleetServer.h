#pragma once

// The sockets of a simulated fleet. One wildcard UDP socket per command port
// serves every device on it: IP_PKTINFO tells which device address a datagram
// was sent to (an address that is no device's, such as a broadcast, reaches
// every device on the port) and each answer leaves from its device's own
// address. Faults (delay, loss, duplication, silence) are applied here, around
// the pure device logic.
//
// Single-threaded: the owner calls runOnce in a loop on one thread, and every
// watch callback and control command runs on that thread.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "sim/device/Control.h"
#include "sim/device/Fleet.h"
#include "sim/device/Random.h"
#include "sim/device/TftpService.h"
#include "sim/device/UniqueFd.h"

namespace zeda::sim {

struct ServerOptions {
    Ipv4 bindAddress = 0;               // 0.0.0.0
    int audioPort = PORTA_AUDIO;        // the devices' audio port; 0 = none
    int imagePort = 0;                  // frames leave from it, acknowledgements come back; 0 = none
    int spreadMs = 0;                   // answers to broadcasts spread over this window
    int bufferBytes = 8 * 1024 * 1024;  // asked for; the system may cap it
    std::uint64_t seed = 1;             // fault and spread decisions
    bool verbose = false;               // one stderr line per datagram
};

struct ServerStats {
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    std::uint64_t dropped = 0;  // by fault injection
    std::uint64_t sendErrors = 0;
    std::uint64_t backlogged = 0;  // sends that found the socket full and waited
    std::uint64_t audioReceived = 0;
};

class FleetServer : public DatagramSink {
public:
    FleetServer(Fleet& fleet, const Clock& clock, ServerOptions options);
    ~FleetServer() override;
    FleetServer(const FleetServer&) = delete;
    FleetServer& operator=(const FleetServer&) = delete;

    // Binds one socket per port of the fleet (and the audio port). Throws
    // std::system_error naming the port.
    void bind();
    // Starts the boot loaders' TFTP server on this port (0: the system
    // chooses) of the bind address. Throws std::system_error.
    void bindTftp(std::uint16_t port, TftpTiming timing = {});
    // The TFTP request port bound, 0 when there is none.
    std::uint16_t boundTftpPort() const { return m_tftp ? m_tftp->boundPort() : 0; }
    // Device addresses that no local interface carries: answers from them
    // cannot leave, so the program warns about them at start.
    std::vector<Ipv4> foreignAddresses() const;
    // The port actually bound for a fleet port (differs when the fleet port is 0).
    std::uint16_t boundPort(std::uint16_t fleetPort) const;

    // Extra descriptors (control channels, signals) served by the same loop.
    void watch(int fd, std::function<void()> onReadable);
    void unwatch(int fd);

    // Waits up to timeoutMs (less when a timer falls due), then handles every
    // ready socket and every due timer.
    void runOnce(int timeoutMs);
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }

    // Sends what a device produced, through its faults.
    void send(SimDevice& from, Datagram datagram) override;
    bool sendsImages() const override { return m_options.imagePort > 0; }

    const ServerStats& stats() const { return m_stats; }

private:
    struct Socket {
        UniqueFd fd;
        std::uint16_t fleetPort = 0;
        std::uint16_t boundPort = 0;
        std::deque<std::pair<Ipv4, Datagram>> backlog;  // source address and datagram
        bool image = false;                             // the image socket (not a fleet port)
    };
    // Held datagrams by (due time, order of scheduling), so equal delays keep their order.
    using DelayKey = std::pair<std::int64_t, std::uint64_t>;

    // One datagram from a socket with IP_PKTINFO into the receive buffer: its
    // sender and the address it was sent to; nothing when none is waiting.
    std::optional<ByteSpan> readDatagram(int fd, Endpoint& from, Ipv4& destination);
    void receiveFrom(Socket& socket);
    void receiveImage(const ByteSpan& data, Ipv4 destination);
    // Sound commands on the audio port, to the device at the address they were sent to.
    void receiveAudio();
    void deliver(SimDevice& device, ByteSpan data, const Endpoint& from, bool broadcast);
    void schedule(SimDevice& from, const Datagram& datagram, int extraDelayMs);
    void transmit(SimDevice& from, const Datagram& datagram);
    bool rawSend(Socket& socket, Ipv4 source, const Datagram& datagram);
    Socket* socketFor(std::uint16_t fleetPort);
    void runTimers();
    std::int64_t nextTimerMs() const;

    Fleet& m_fleet;
    const Clock& m_clock;
    ServerOptions m_options;
    Random m_random;
    std::vector<Socket> m_sockets;
    UniqueFd m_audio;
    std::unique_ptr<TftpService> m_tftp;
    std::map<int, std::function<void()>> m_watches;
    std::map<DelayKey, std::pair<SimDevice*, Datagram>> m_delayed;
    std::uint64_t m_order = 0;
    std::int64_t m_nextDevicePollMs = 0;
    bool m_stopped = false;
    ServerStats m_stats;
    Bytes m_receiveBuffer;
    // Recipients of the datagram being handled: a copy, since a device that
    // changes its address changes the fleet's index meanwhile.
    std::vector<SimDevice*> m_recipients;
};

}  // namespace zeda::sim
