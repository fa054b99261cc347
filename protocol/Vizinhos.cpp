/*
 * Finds the hardware address of IPv4 neighbours in the kernel's table over rtnetlink and deletes
 * dynamic entries from it. A lookup reads a snapshot of the table; on a miss for a local address
 * it sends one datagram, then polls fresh snapshots until the entry appears or the wait runs out.
 * Netlink sockets and caches sit in owning pointers, so an exception frees them too, and nothing
 * is kept between calls.
 */
#include "protocol/Vizinhos.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <netlink/netlink.h>
#include <netlink/route/neighbour.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "protocol/Adaptadores.h"
#include "protocol/Erros.h"
#include "support/Format.h"

namespace zeda {

namespace {

// How long a provoked resolution is waited for, in steps.
constexpr int PASSOS_ESPERA_ARP = 10;
// Ten steps of 20 ms make a failed resolution sleep about 200 ms in total, on top of the table
// reads.
constexpr auto PASSO_ESPERA_ARP = std::chrono::milliseconds(20);
constexpr std::uint16_t PORTA_DESCARTE = 9;

struct LiberarSocket {
    void operator()(nl_sock* s) const { nl_socket_free(s); }
};
struct LiberarCache {
    void operator()(nl_cache* c) const { nl_cache_free(c); }
};
using SocketNl = std::unique_ptr<nl_sock, LiberarSocket>;
using CacheNl = std::unique_ptr<nl_cache, LiberarCache>;

SocketNl conectar()
{
    SocketNl s(nl_socket_alloc());
    if (!s) throw EComunicadorVTR1("rtnetlink: sem memória");
    const int r = nl_connect(s.get(), NETLINK_ROUTE);
    if (r < 0) throw EComunicadorVTR1(Format("rtnetlink: %s", {nl_geterror(r)}));
    return s;
}

// The cache is a snapshot taken now. Entries the kernel adds later show up only in a new one, so
// polling for a change means calling this again.
CacheNl lerTabela(nl_sock* s)
{
    nl_cache* bruto = nullptr;
    const int r = rtnl_neigh_alloc_cache(s, &bruto);
    if (r < 0) throw EComunicadorVTR1(Format("rtnetlink: %s", {nl_geterror(r)}));
    return CacheNl(bruto);
}

bool entradaIPv4(rtnl_neigh* n)
{
    if (rtnl_neigh_get_family(n) != AF_INET) return false;
    // NOARP entries (such as 255.255.255.255) carry no real hardware address.
    return (rtnl_neigh_get_state(n) & NUD_NOARP) == 0;
}

std::optional<Mac> procurar(Ipv4 endereco)
{
    SocketNl s = conectar();
    CacheNl tabela = lerTabela(s.get());
    for (nl_object* o = nl_cache_get_first(tabela.get()); o != nullptr; o = nl_cache_get_next(o)) {
        auto* n = reinterpret_cast<rtnl_neigh*>(o);
        if (!entradaIPv4(n)) continue;
        if ((rtnl_neigh_get_state(n) & (NUD_INCOMPLETE | NUD_FAILED)) != 0) continue;
        nl_addr* dst = rtnl_neigh_get_dst(n);
        nl_addr* mac = rtnl_neigh_get_lladdr(n);
        if (dst == nullptr || mac == nullptr) continue;
        // Fixes both lengths before the 4-byte compare and the 6-byte copy below, which would
        // otherwise read past a shorter address.
        if (nl_addr_get_len(dst) != 4 || nl_addr_get_len(mac) != 6) continue;
        if (std::memcmp(nl_addr_get_binary_addr(dst), &endereco, 4) != 0) continue;
        Mac resultado{};
        std::memcpy(resultado.data(), nl_addr_get_binary_addr(mac), 6);
        return resultado;
    }
    return std::nullopt;
}

// A unicast datagram makes the kernel resolve the address before sending.
void provocarResolucao(Ipv4 endereco)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = endereco;
    sin.sin_port = htons(PORTA_DESCARTE);
    const std::uint8_t byte = 0;
    ::sendto(fd, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sin), sizeof sin);
    ::close(fd);
}

// Only an address on one of the local networks can be resolved; anything else
// would be sent through a router for nothing.
bool naRedeLocal(Ipv4 endereco)
{
    for (const TAdaptador& a : ListarAdaptadores()) {
        if (!a.Loopback && (a.Endereco & a.Mascara) == (endereco & a.Mascara)) return true;
    }
    return false;
}

}  // namespace

Mac ResolverMacVizinho(Ipv4 endereco)
{
    try {
        if (auto mac = procurar(endereco)) return *mac;
        if (!naRedeLocal(endereco)) return Mac{};
        provocarResolucao(endereco);
        for (int i = 0; i < PASSOS_ESPERA_ARP; ++i) {
            std::this_thread::sleep_for(PASSO_ESPERA_ARP);
            if (auto mac = procurar(endereco)) return *mac;
        }
    } catch (const EComunicadorVTR1&) {
        // An unreadable table leaves the address unresolved.
    }
    return Mac{};
}

void LimparTabelaVizinhos()
{
    SocketNl s = conectar();
    CacheNl tabela = lerTabela(s.get());
    for (nl_object* o = nl_cache_get_first(tabela.get()); o != nullptr; o = nl_cache_get_next(o)) {
        auto* n = reinterpret_cast<rtnl_neigh*>(o);
        if (!entradaIPv4(n) || (rtnl_neigh_get_state(n) & NUD_PERMANENT) != 0) continue;
        // Deletes in the kernel only: the snapshot being walked keeps its entry, so the iteration
        // stays valid. A throw below leaves the entries before this one deleted.
        const int r = rtnl_neigh_delete(s.get(), n, 0);
        if (r == -NLE_PERM) throw EPermissaoNegada("Sem permissão para limpar a tabela ARP.");
        // An entry that vanished after the snapshot is already gone, which is the wanted result,
        // so it does not stop the loop.
        if (r < 0 && r != -NLE_OBJ_NOTFOUND)
            throw EComunicadorVTR1(Format("Falha ao limpar a tabela ARP: %s", {nl_geterror(r)}));
    }
}

}  // namespace zeda
