#pragma once

// What changing a device's network settings needs besides the device
// commands: the target text of ConfigurarIP, the guard against an address
// another machine already answers on, a MAC typed by hand, and the choice of
// this workstation's address on the device's network. Shared by the tests
// window's network page and zeda-cli's set-ip.
//
// Pure functions, except the default lookups of the guard (ARP and reverse
// name lookup, which block) and the settings read: any thread.

#include "app/ConfiguracaoZEDA.h"
#include "protocol/wire/Codec.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeda {

// Models that take a netmask and a gateway and find their server's MAC
// themselves: ORIM40, PAXEL, TIRSO, Helion (the high bit of the code ignored).
bool ModeloConfiguraGateway(int modelo);

// "IP", "IP/MASK", and for a model that takes a gateway "IP/MASK/GW",
// "IP//GW", with "#" for the gateway "none". An empty mask is left out; a
// gateway is left out for the other models.
struct DestinoIP {
    std::string IP;
    std::optional<std::string> Mascara;
    bool AlterarGateway = false;
    bool SemGateway = false;  // "nenhum"
    std::string Gateway;
};
std::string MontarDestinoIP(const DestinoIP& destino, bool configuraGateway);

// Six pairs of hexadecimal digits joined by ":" (either case), nothing else.
std::optional<Mac> LerMacDigitado(std::string_view texto);
// Upper-case pairs joined by ":".
std::string FormatarMacMaiusculo(const Mac& mac);

// The prefix of the maker's devices' MAC addresses ("02:5A:7F:"), setting
// PrefixoMacFabricante of section Config.
inline constexpr std::string_view PREFIXO_MAC_PADRAO = "02:5A:7F:";
std::string PrefixoMacFabricante(const std::string& caminho = CaminhoConfigZEDA());

// The host name of an address by reverse lookup; empty when it has none.
std::string NomeDoEndereco(Ipv4 ip);

struct FontesConflito {
    std::function<Mac(Ipv4)> MacDe;            // all zeros: nobody answered
    std::function<std::string(Ipv4)> NomeDe;   // empty: no name
};
FontesConflito FontesConflitoSistema();

// Nothing when nobody answers ARP for `novo`; otherwise the message that
// names the holder: a known device at that address, a device of the maker by
// its MAC, a host by name, or nobody in particular.
std::optional<std::string> ConflitoIP(Ipv4 novo, const std::vector<TConfiguracaoVTR1>& conhecidos,
                                      std::string_view prefixoMac, const FontesConflito& fontes);

// The index of the first local address on the same network as `terminal`
// under `mascara` (0 when none is: the first address).
std::size_t EscolherEnderecoLocal(const std::vector<Ipv4>& locais, Ipv4 terminal, Ipv4 mascara);

}  // namespace zeda
