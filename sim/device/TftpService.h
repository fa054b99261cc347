#pragma once

// The sockets of the boot loaders' TFTP servers: one wildcard request socket
// (port 69 unless told otherwise) whose IP_PKTINFO tells which device address
// a request was sent to, and a socket of its own for each transfer, bound to
// that device's address on a fresh port (the transfer's TID), so every answer
// comes from the device. Requests to an address where no device serves TFTP
// (DeviceTftp.h) are ignored, as are transfers whose device leaves its boot
// loader or falls silent.
//
// Single-threaded: the fleet server calls it from its loop.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "sim/device/DeviceTftp.h"
#include "sim/device/Fleet.h"
#include "sim/device/TftpTransfer.h"
#include "sim/device/UniqueFd.h"

namespace zeda::sim {

class TftpService {
public:
    TftpService(Fleet& fleet, const Clock& clock, TftpTiming timing = {}, bool verbose = false);
    ~TftpService();
    TftpService(const TftpService&) = delete;
    TftpService& operator=(const TftpService&) = delete;

    // Binds the request socket; port 0 lets the system choose. Throws
    // std::system_error naming the port.
    void bind(Ipv4 address, std::uint16_t port);
    std::uint16_t boundPort() const { return m_boundPort; }

    // The descriptors to wait on: the request socket and every transfer's.
    std::vector<int> descriptors() const;
    // One of them is readable.
    void readable(int fd);
    std::optional<std::int64_t> nextTimerMs() const;
    // Retransmissions that are due, and transfers that ended.
    void runTimers();
    std::size_t transfers() const { return m_transfers.size(); }

private:
    struct Transfer {
        UniqueFd fd;
        SimDevice* device = nullptr;
        Endpoint peer;
        std::unique_ptr<DeviceTftp> host;
        std::unique_ptr<TftpTransfer> transfer;
    };

    void request();
    void fromPeer(Transfer& t);
    void sendTo(int fd, const Endpoint& to, const Bytes& packet);

    Fleet& m_fleet;
    const Clock& m_clock;
    TftpTiming m_timing;
    bool m_verbose;
    UniqueFd m_requests;
    std::uint16_t m_boundPort = 0;
    std::map<int, Transfer> m_transfers;  // by socket
    Bytes m_buffer;
};

}  // namespace zeda::sim
