// Identity and network commands: the clear requests, the commands addressed
// by serial number, and the boot loader's.

#include <arpa/inet.h>

#include <algorithm>
#include <optional>

#include "protocol/wire/TRespostaVTR1.h"
#include "sim/device/CommandHandlers.h"

namespace zeda::sim::handlers {

namespace {

// Firmware from this version on reads an all-ones server entry as "clear it".
constexpr std::string_view VERSAO_LIMPA_SERVIDOR = "1.00.27";
constexpr Ipv4 SEM_GATEWAY = 0xFFFFFFFFu;

// An address a device can take: not 0.x, multicast or reserved (broadcast included).
bool usableAddress(Ipv4 ip)
{
    const std::uint32_t h = ntohl(ip);
    const std::uint32_t first = h >> 24;
    return first != 0 && first < 224;
}

// Ones from the top, then zeros, and not empty.
bool validMask(Ipv4 mask)
{
    const std::uint32_t h = ntohl(mask);
    return h != 0 && ((~h + 1) & ~h) == 0;
}

}  // namespace

std::uint16_t lerVersao(CommandCall& call)
{
    writeVersion(call.device, call.payload);
    return STATUS_OK;
}

std::uint16_t lerNumSerie(CommandCall& call)
{
    call.payload.EscreverBytes(call.device.profile().serial);
    return STATUS_OK;
}

std::uint16_t lerInformacoes(CommandCall& call)
{
    writeInfoEquipamento(call.device, call.payload, true);
    return STATUS_OK;
}

std::uint16_t lerConfigIP(CommandCall& call)
{
    writeConfigIP(call.device, call.payload);
    return STATUS_OK;
}

// Serial (already checked), IP, then mask and gateway when given. A sealed
// command arrives padded with zeros to its last block, so a zero mask or
// gateway cannot be told from an absent one: both mean "unchanged"; an
// all-ones gateway means "no gateway".
std::uint16_t configurarIP(CommandCall& call)
{
    const Ipv4 ip = call.params.LerIP();
    const Ipv4 mask = call.params.Restantes() >= 4 ? call.params.LerIP() : 0;
    const Ipv4 gateway = call.params.Restantes() >= 4 ? call.params.LerIP() : 0;
    if (!usableAddress(ip)) return SEM_RESPOSTA;
    if (mask != 0 && !validMask(mask)) return SEM_RESPOSTA;
    if (!call.device.changeAddress(ip)) return SEM_RESPOSTA;
    DeviceProfile& p = call.device.profile();
    if (mask != 0) p.mask = mask;
    if (gateway == SEM_GATEWAY) {
        p.gateway = 0;
    } else if (gateway != 0) {
        p.gateway = gateway;
    }
    return STATUS_OK;
}

std::uint16_t alterarConfiguracaoServidor(CommandCall& call)
{
    const Ipv4 ip = call.params.LerIP();
    const Bytes macBytes = call.params.LerVetorBytes(6);
    const std::uint16_t index = call.params.LerU16();
    if (index >= NUM_SERVIDORES) return SEM_RESPOSTA;
    DeviceProfile& p = call.device.profile();
    ServerEntry entry;
    entry.ip = ip;
    std::copy(macBytes.begin(), macBytes.end(), entry.mac.begin());
    const bool allOnes =
        ip == 0xFFFFFFFFu && std::all_of(macBytes.begin(), macBytes.end(), [](std::uint8_t b) { return b == 0xFF; });
    // Older firmware knows no clearing and keeps the all-ones entry as given.
    if (allOnes && CompararVersao(p.version, VERSAO_LIMPA_SERVIDOR) >= 0) entry = ServerEntry{};
    p.servers[index] = entry;
    return STATUS_OK;
}

// Also the discovery probe: a word the console ignores, then the version.
std::uint16_t lerVersaoPorNumSerie(CommandCall& call)
{
    call.payload.EscreverU16(call.device.profile().model);
    writeVersion(call.device, call.payload);
    return STATUS_OK;
}

// The boot loader answers its identification request with code 8.
std::uint16_t bootIdentificacao(CommandCall& call)
{
    call.replyCode = 8;
    writeInfoEquipamento(call.device, call.payload, false);
    return STATUS_OK;
}

// Leaving the boot loader: it confirms, then the application starts.
std::uint16_t bootEncerrar(CommandCall& call)
{
    call.after = AfterAnswer::LeaveBootLoader;
    return STATUS_OK;
}

}  // namespace zeda::sim::handlers
