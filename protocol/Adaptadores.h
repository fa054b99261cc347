#pragma once

// The workstation's IPv4 adapters, for directed broadcasts and for sending the
// limited broadcast out through each of them. Reentrant; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/wire/Codec.h"

namespace zeda {

struct TAdaptador {
    std::string Nome;
    unsigned Indice = 0;  // interface index, for IP_PKTINFO
    Ipv4 Endereco = 0;
    Ipv4 Mascara = 0;
    Ipv4 Broadcast = 0;  // directed broadcast address
    bool PermiteBroadcast = false;
    bool Loopback = false;
};

// addr | ~mask: the directed broadcast of a network.
Ipv4 BroadcastDirigido(Ipv4 endereco, Ipv4 mascara);

// The IPv4 addresses of every adapter that is up. The broadcast address is the
// one the system reports, or addr | ~mask when it reports none or reports the
// address itself (an address added without "brd +").
std::vector<TAdaptador> ListarAdaptadores();

}  // namespace zeda
