#pragma once

// One datagram read from a socket opened with IP_PKTINFO: the simulator
// serves many device addresses from one socket, so each read also tells the
// address the datagram was sent to. Any thread; the caller owns the buffer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/wire/Codec.h"

namespace zeda::sim {

struct DatagramaRecebido {
    std::size_t tamanho = 0;
    Ipv4 origemIp = 0;
    std::uint16_t origemPorta = 0;  // host order
    Ipv4 destino = 0;               // 0 when the socket gave no IP_PKTINFO
};

// Nothing when no datagram is waiting (the read never blocks).
std::optional<DatagramaRecebido> ReceberComDestino(int fd, std::span<std::uint8_t> buffer);

}  // namespace zeda::sim
