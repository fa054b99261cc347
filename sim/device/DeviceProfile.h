#pragma once

// Everything that describes one simulated device as it powers on and keeps
// across restarts: identity, network settings and server entries, key,
// numeric configurations (current and permanent values), power-on status
// words, PINs, stored named options, tables, the bench wiring of its inputs,
// and the faults a test wants it to show. A plain value; the fleet file and
// the generator fill it, the device's commands change its permanent parts.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/wire/Cipher.h"
#include "protocol/wire/Codec.h"
#include "sim/device/ImageSource.h"

namespace zeda::sim {

// Origin of an identification answer: the application or the boot loader.
inline constexpr std::uint16_t ORIGEM_APLICACAO = 1;
inline constexpr std::uint16_t ORIGEM_BOOT_LOADER = 20;

// The most configurations any model has (models 4, 5, 7 and 8; the others have 16).
inline constexpr int NUM_CONFIGURACOES = 20;
inline constexpr int NUM_CONFIGURACOES_BASE = 16;
inline constexpr int NUM_STATUS = 4;
inline constexpr int NUM_SERVIDORES = 3;
inline constexpr int NUM_PINS = 4;

// Model names by code 1..8; an empty view for any other code.
std::string_view modelName(unsigned code);
// A model given by code ("3") or by name ("VT-R3", any letter case); 0 when unknown.
unsigned modelFromText(std::string_view text);
// Models 4, 5, 7 and 8: named options for capture, more configurations.
bool isSetB(unsigned model);
// How many numeric configurations (1..n) the model has.
int configCount(unsigned model);
// Models 3 and 6: the boot loader takes firmware by TFTP too.
bool hasTftpBootLoader(unsigned model);
// Models 3, 4, 5, 7 and 8: a file system reached through the transfer channel.
bool hasFileChannel(unsigned model);

enum class DeviceMode { Application, BootLoader };

struct ConfigValue {
    std::uint16_t value = 0;         // in force now
    std::uint16_t defaultValue = 0;  // the permanent value, back in force after a restart
};

struct ServerEntry {
    Ipv4 ip = 0;
    Mac mac{};
};

// Faults applied by the server around the device logic.
struct FaultSettings {
    int delayMs = 0;      // every datagram the device sends waits this long
    int dropPercent = 0;  // chance to lose a datagram, each direction
    int dupPercent = 0;   // chance to deliver a datagram twice, each direction
    bool silent = false;  // the device hears nothing and says nothing
    // Sequenced command code -> how many of its next commands are refused
    // with a parameter error.
    std::map<std::uint16_t, int> refuse;
};

// A file of the device's own file system.
struct StoredFile {
    Bytes data;
    std::int64_t modified = 0;  // seconds since 1970 by the device's clock
};

// What the boot loader does after the last block of an image: answer
// "finished" (code 4) and wait for the console to leave it, or accept the
// block and start the application at once.
enum class BootEnd { Finish, Restart };

struct UpdateSettings {
    BootEnd bootEnd = BootEnd::Finish;
    std::uint16_t pieceSize = 1024;   // announced by InicioTransferencia, both directions
    std::uint16_t listingFormat = 1;  // the newest directory listing layout the device writes
    std::uint16_t lcItems = 5;        // templates an LC generation goes through
    std::uint16_t lcErrors = 0;       // of which refused
};

// Faults of the firmware paths, armed by a test through the control channel.
// The one-shot ones are consumed when they fire.
struct UpdateFaults {
    std::optional<std::uint32_t> refuseBlock;  // verdict 12 when this block arrives
    std::optional<std::uint32_t> abortBlock;   // verdict 6 when this block arrives
    std::optional<std::uint32_t> repeatBlock;  // named again as the next block
    int repeatCount = 0;                       // how many more times; -1 forever
    bool failNextTftpWrite = false;            // answered "Arquivo corrompido"
    std::uint16_t readerLossMask = 0;          // bits of status word 4 lost after the next update
    int readerLossStarts = 0;                  // for that many application starts; -1 forever
    std::optional<std::uint32_t> reaskPiece;   // upload: this piece is asked for once more after it came
    std::optional<std::uint32_t> errorPiece;   // upload: ErroArquivo instead of taking this piece
    std::uint16_t errorStatus = 3;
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
    Ipv4 gateway = 0;  // 0: none
    // Entry 0 is the one the network settings report.
    std::array<ServerEntry, NUM_SERVIDORES> servers{};
    Chave key = CHAVE_PADRAO;
    // Index 0 is configuration 1; models with 16 configurations ignore the rest.
    std::array<ConfigValue, NUM_CONFIGURACOES> configs{};
    // Status words at power-on, index 0 is word 1; nothing = the model's usual value.
    std::array<std::optional<std::uint16_t>, NUM_STATUS> status{};
    // Input lines held high by the bench, bit n = sensor n (outputs add to them, see DeviceState).
    std::uint32_t inputs = 0;
    // Someone walks through the turnstile whenever it is released in a direction.
    bool turnstileAuto = false;
    // Programmed PINs by kind 0..3.
    std::array<std::string, NUM_PINS> pins{};
    // Stored (permanent) values of named options, by the option's own name;
    // options absent here have their catalogue default.
    std::map<std::string, std::string> options;
    // Tables received whole, by table number.
    std::map<std::uint16_t, Bytes> tables;
    DeviceMode mode = DeviceMode::Application;
    // False makes the device ignore the secured probe, as firmware without it would.
    bool answersProbe = true;
    // Seconds added to the host clock for the device's real-time clock.
    std::int64_t clockOffsetSeconds = 0;
    FaultSettings faults;
    // The file system of the models with the file channel, by name; kept in flash.
    std::map<std::string, StoredFile> files;
    UpdateSettings update;
    UpdateFaults updateFaults;
    ImageSettings image;
    // The contactless card on the reader (none: reads find nothing) and the
    // key its blocks open with.
    std::optional<std::uint32_t> card;
    // A peripheral that echoes: what goes out of a serial port comes back as
    // a reader text from that port.
    bool serialEcho = false;
    Mac cardKey{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

    bool hasDefaultKey() const { return ChavesIguais(key, CHAVE_PADRAO); }
    std::uint16_t origin() const { return mode == DeviceMode::BootLoader ? ORIGEM_BOOT_LOADER : ORIGEM_APLICACAO; }
    // Status word n (1..4) as the device shows it right after power-on.
    std::uint16_t powerOnStatus(int n) const;
};

// A profile for the given address with every other field at its default:
// factory configurations, on-line status, a serial number and MAC derived
// from the address.
DeviceProfile defaultProfile(Ipv4 ip);

// The factory value of configuration n (1..20).
std::uint16_t defaultConfigValue(int n);

}  // namespace zeda::sim
