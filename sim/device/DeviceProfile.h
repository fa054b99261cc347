#pragma once

// Everything that describes one simulated device: identity, network
// settings, key, configurations, status words, mode and the faults a test
// wants it to show. A plain value; the fleet file and the generator fill it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/wire/Cipher.h"
#include "protocol/wire/Codec.h"

namespace zeda::sim {

// Origin of an identification answer: the application or the boot loader.
inline constexpr std::uint16_t ORIGEM_APLICACAO = 1;
inline constexpr std::uint16_t ORIGEM_BOOT_LOADER = 20;

inline constexpr int NUM_CONFIGURACOES = 16;
inline constexpr int NUM_STATUS = 4;

// Model names by code 1..8; an empty view for any other code.
std::string_view modelName(unsigned code);
// A model given by code ("3") or by name ("VT-R3", any letter case); 0 when unknown.
unsigned modelFromText(std::string_view text);

enum class DeviceMode { Application, BootLoader };

struct ConfigValue {
    std::uint16_t value = 0;
    std::uint16_t defaultValue = 0;
};

// Faults applied by the server around the device logic.
struct FaultSettings {
    int delayMs = 0;      // every datagram the device sends waits this long
    int dropPercent = 0;  // chance to lose a datagram, each direction
    int dupPercent = 0;   // chance to deliver a datagram twice, each direction
    bool silent = false;  // the device hears nothing and says nothing
};

struct DeviceProfile {
    Ipv4 ip = 0;
    std::uint16_t port = PORTA_COMANDOS;
    NumSerie serial{};
    std::uint16_t model = 1;
    std::string version = "1.00.31";
    std::uint16_t hardwareVersion = 1;
    std::uint16_t bootLoaderVersion = 1;
    std::uint16_t cpu = 1;
    Mac mac{};
    Ipv4 mask = 0;
    Ipv4 gateway = 0;
    Ipv4 serverIp = 0;
    Mac serverMac{};
    Chave key = CHAVE_PADRAO;
    // Index 0 is configuration 1.
    std::array<ConfigValue, NUM_CONFIGURACOES> configs{};
    // Index 0 is status word 1.
    std::array<std::uint16_t, NUM_STATUS> status{};
    DeviceMode mode = DeviceMode::Application;
    // False makes the device ignore the secured probe, as firmware without it would.
    bool answersProbe = true;
    // Seconds added to the host clock for the device's real-time clock.
    std::int64_t clockOffsetSeconds = 0;
    FaultSettings faults;

    bool hasDefaultKey() const { return ChavesIguais(key, CHAVE_PADRAO); }
    std::uint16_t origin() const { return mode == DeviceMode::BootLoader ? ORIGEM_BOOT_LOADER : ORIGEM_APLICACAO; }
};

// A profile for the given address with every other field at its default:
// factory configurations, on-line status, a serial number and MAC derived
// from the address.
DeviceProfile defaultProfile(Ipv4 ip);

// The factory value of configuration n (1..16).
std::uint16_t defaultConfigValue(int n);

}  // namespace zeda::sim
