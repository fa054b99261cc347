#include "sim/device/DeviceProfile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zeda::sim {

namespace {

constexpr std::array<std::string_view, 8> kModelNames = {"VT-R1", "VT-R2",   "VT-R3", "ORIM40",
                                                         "PAXEL", "VT-Gate", "TIRSO", "Helion"};

// Factory values of configurations 1..20: turnstile off, general activation
// on, mid contrast and backlight, heartbeat and answer times, the edit-field
// flags the tests window also proposes, field at line 5 column 1, 16 wide;
// then (larger models) fingerprint readers auto-detected, user display
// active, white text on a black background.
constexpr std::array<std::uint16_t, NUM_CONFIGURACOES> kConfigDefaults = {
    0x0000, 0x0001, 0x0008, 0x0010, 30,  10,     5,      0x0000, 0x0001, 0x0000,
    0x0000, 0x0680, 0x0501, 0x0010, 300, 0x0000, 0x0000, 0x0001, 0x0FFF, 0x0000};

// Status word 2: display detected (0x02), graphic (0x10); the controller board has none.
std::uint16_t displayStatus(unsigned model)
{
    switch (model) {
    case 4:
        return 0x0000;
    case 5:
    case 7:
    case 8:
        return 0x0012;
    default:
        return 0x0002;
    }
}

// Status word 4 of the models with fingerprint readers: reader 0 present
// (type 1 in the newer layout), PLD version 3, 4 x 128 kB of memory.
std::uint16_t captureStatus(unsigned model)
{
    return (model == 1 || model == 2 || model == 3 || model == 8) ? 0x8301 : 0x0000;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string_view modelName(unsigned code)
{
    if (code < 1 || code > kModelNames.size()) return {};
    return kModelNames[code - 1];
}

unsigned modelFromText(std::string_view text)
{
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '8') return static_cast<unsigned>(text[0] - '0');
    for (unsigned i = 0; i < kModelNames.size(); ++i) {
        if (equalsIgnoreCase(text, kModelNames[i])) return i + 1;
    }
    return 0;
}

bool isSetB(unsigned model)
{
    return model == 4 || model == 5 || model == 7 || model == 8;
}

int configCount(unsigned model)
{
    return isSetB(model) ? NUM_CONFIGURACOES : NUM_CONFIGURACOES_BASE;
}

bool hasTftpBootLoader(unsigned model)
{
    return model == 3 || model == 6;
}

bool hasFileChannel(unsigned model)
{
    return model == 3 || isSetB(model);
}

std::uint16_t DeviceProfile::powerOnStatus(int n) const
{
    if (n < 1 || n > NUM_STATUS) return 0;
    if (const auto& given = status[static_cast<std::size_t>(n - 1)]) return *given;
    switch (n) {
    case 1:
        return 0x1000;  // on-line (mode 1 in bits 12..15)
    case 2:
        return displayStatus(model);
    case 4:
        return captureStatus(model);
    default:
        return 0x0000;
    }
}

std::uint16_t defaultConfigValue(int n)
{
    if (n < 1 || n > NUM_CONFIGURACOES) return 0;
    return kConfigDefaults[static_cast<std::size_t>(n - 1)];
}

DeviceProfile defaultProfile(Ipv4 ip)
{
    DeviceProfile p;
    p.ip = ip;
    std::array<std::uint8_t, 4> b{};
    std::memcpy(b.data(), &ip, b.size());
    // Serial 1:<octet 1>:<octet 2>:<octets 3 and 4 as one word>: unique per address, readable.
    p.serial = {0x00, 0x01, 0x00, b[0], 0x00, b[1], b[2], b[3]};
    // Locally administered MAC carrying the address, so it never clashes with a real card.
    p.mac = {0x02, 0x5A, b[0], b[1], b[2], b[3]};
    // A /24 around the address with its .1 as gateway, unless told otherwise.
    const std::array<std::uint8_t, 4> mask = {255, 255, 255, 0};
    const std::array<std::uint8_t, 4> gateway = {b[0], b[1], b[2], 1};
    std::memcpy(&p.mask, mask.data(), mask.size());
    std::memcpy(&p.gateway, gateway.data(), gateway.size());
    for (int n = 1; n <= NUM_CONFIGURACOES; ++n) {
        auto& c = p.configs[static_cast<std::size_t>(n - 1)];
        c.value = c.defaultValue = defaultConfigValue(n);
    }
    return p;
}

}  // namespace zeda::sim
