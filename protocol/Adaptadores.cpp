/*
 * Turns the system's interface list into TAdaptador records, one per IPv4 address, so an interface
 * with two addresses appears twice. Addresses and masks stay in network byte order.
 */
#include "protocol/Adaptadores.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>

namespace zeda {

Ipv4 BroadcastDirigido(Ipv4 endereco, Ipv4 mascara)
{
    return endereco | ~mascara;
}

namespace {

// Yields 0 for a null or non-IPv4 address, which the caller reads as "not reported".
Ipv4 enderecoDe(const sockaddr* sa)
{
    if (sa == nullptr || sa->sa_family != AF_INET) return 0;
    sockaddr_in sin{};
    std::memcpy(&sin, sa, sizeof sin);
    return sin.sin_addr.s_addr;
}

}  // namespace

std::vector<TAdaptador> ListarAdaptadores()
{
    std::vector<TAdaptador> lista;
    ifaddrs* bruto = nullptr;
    // A failed query looks the same to the caller as having no adapters.
    if (getifaddrs(&bruto) != 0) return lista;
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> todos(bruto, &freeifaddrs);

    for (const ifaddrs* ifa = todos.get(); ifa != nullptr; ifa = ifa->ifa_next) {
        if (ifa->ifa_addr == nullptr || ifa->ifa_addr->sa_family != AF_INET) continue;
        if ((ifa->ifa_flags & IFF_UP) == 0) continue;
        TAdaptador a;
        a.Nome = ifa->ifa_name != nullptr ? ifa->ifa_name : "";
        a.Indice = if_nametoindex(a.Nome.c_str());
        a.Endereco = enderecoDe(ifa->ifa_addr);
        a.Mascara = enderecoDe(ifa->ifa_netmask);
        a.PermiteBroadcast = (ifa->ifa_flags & IFF_BROADCAST) != 0;
        a.Loopback = (ifa->ifa_flags & IFF_LOOPBACK) != 0;
        // Read only under IFF_BROADCAST, because on point-to-point links the same field holds the
        // peer's address.
        const Ipv4 informado = a.PermiteBroadcast ? enderecoDe(ifa->ifa_broadaddr) : 0;
        a.Broadcast =
            (informado == 0 || informado == a.Endereco) ? BroadcastDirigido(a.Endereco, a.Mascara) : informado;
        lista.push_back(a);
    }
    return lista;
}

}  // namespace zeda
