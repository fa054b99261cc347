#pragma once

// The device command table: which (format, code) pairs a simulated device
// understands and how it answers them. Adding a command is adding one row in
// DeviceCommands.cpp and one function in the Commands*.cpp file of its group
// (declared in CommandHandlers.h). Called on the fleet's thread only.

#include <cstdint>
#include <string_view>

#include "protocol/wire/Codec.h"
#include "sim/device/SimDevice.h"

namespace zeda::sim {

// Formats as the console numbers them.
inline constexpr std::uint8_t FORMATO_LIMPO = 1;
inline constexpr std::uint8_t FORMATO_SERIE = 4;
inline constexpr std::uint8_t FORMATO_SEQUENCIA = 5;
inline constexpr std::uint8_t FORMATO_BOOT = 10;

// Returned by a handler of a format without a status field when the device
// should stay quiet.
inline constexpr std::uint16_t SEM_RESPOSTA = 0xFFFF;

struct CommandCall {
    CommandCall(SimDevice& d, Reader& p, Writer& w, std::uint16_t code)
        : device(d), params(p), payload(w), replyCode(code)
    {
    }

    SimDevice& device;
    Reader& params;
    Writer& payload;
    // Clear and boot-loader answers carry a code; it starts as the command's code.
    std::uint16_t replyCode;
    // Set by a command that restarts the device once its answer has left.
    AfterAnswer after = AfterAnswer::Nothing;
    // Transfer notifications that follow the answer.
    VxsMessages transfer;
    // Device notifications (type, payload) that follow the answer.
    std::vector<std::pair<std::uint16_t, Bytes>> notifications;
};

// Returns the status of a format-5 answer (0 success, 1 parameter error,
// ...). For the other formats 0 answers and any other value stays quiet.
using CommandHandler = std::uint16_t (*)(CommandCall& call);

struct CommandEntry {
    std::uint8_t format;
    std::uint16_t code;
    std::string_view name;
    CommandHandler handler;
};

// The row for (format, code), or nullptr when the device does not know it.
const CommandEntry* findCommand(std::uint8_t format, std::uint16_t code);

// Answer payloads shared with the tests that check them byte for byte.
void writeVersion(const SimDevice& device, Writer& w);
void writeInfoEquipamento(const SimDevice& device, Writer& w, bool withComplemento);
void writeConfigIP(const SimDevice& device, Writer& w);

}  // namespace zeda::sim
