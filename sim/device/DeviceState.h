#pragma once

// What a simulated device holds only while it runs: status words, outputs
// and their pulse trains, the display, the edit field, keys typed, option
// values set until restart, PWM channels, turnstile counters, capture and
// the peripheral commands it was asked to pass on. A restart builds it anew
// from the profile. Owned by its SimDevice; one thread.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "protocol/wire/Codec.h"
#include "sim/device/DeviceProfile.h"

namespace zeda::sim {

inline constexpr int NUM_SAIDAS = 16;     // output devices 1..16
inline constexpr int NUM_CANAIS_PWM = 4;  // channels 0..3 drive outputs 5..8

// Outputs 5 and 6 release the turnstile in direction 1 and 2.
inline constexpr int SAIDA_CATRACA_SENTIDO1 = 5;
inline constexpr int SAIDA_CATRACA_SENTIDO2 = 6;

// What Acionar last asked of one output, in hundredths of a second: the
// start state for time1, the opposite state for time2, `cycles` times, then
// off. Both times 0 hold the start state until the next command.
struct OutputProgram {
    bool startOn = false;
    std::uint16_t time1 = 0;
    std::uint16_t time2 = 0;
    std::uint16_t cycles = 0;
    std::int64_t startMs = 0;

    bool isOn(std::int64_t nowMs) const;
};

class Outputs {
public:
    // device 1..NUM_SAIDAS.
    void drive(int device, const OutputProgram& program);
    bool isOn(int device, std::int64_t nowMs) const;
    // Bit n = device n.
    std::uint32_t word(std::int64_t nowMs) const;
    const std::optional<OutputProgram>& program(int device) const;

private:
    std::array<std::optional<OutputProgram>, NUM_SAIDAS + 1> m_programs{};
};

struct DisplayMessage {
    Bytes text;  // as received, before any display handling
    std::uint16_t time = 0;
    std::int64_t shownMs = 0;
    bool cleared = false;

    // Time in hundredths; 0xFFFF and 0 keep the message until cleared.
    bool visible(std::int64_t nowMs) const;
};

struct EditField {
    std::uint8_t column = 0;
    std::uint8_t line = 0;
    std::uint8_t size = 0;
    std::uint8_t reserved = 0;
    std::uint16_t time1 = 0;
    std::uint16_t time2 = 0;
    std::uint16_t flags = 0;
    Bytes initial;
};

struct PwmChannel {
    std::uint16_t attack = 0;
    std::uint16_t sustain = 0;
    std::uint16_t attackTime = 0;
    std::uint16_t decayTime = 0;
    bool operator==(const PwmChannel&) const = default;
};

// Someone pushing the turnstile's arm round: the rotation sensors (inputs 8
// and 9) go on one after the other over durationMs, in the order of the
// direction, and the passage counts when the arm has gone round.
struct Rotation {
    bool direction2 = false;
    std::int64_t startMs = 0;
    std::int64_t durationMs = 0;
};

// Rotation length and the wait before someone walks through a turnstile
// released while the device turns by itself.
inline constexpr std::int64_t ROTACAO_PADRAO_MS = 600;
inline constexpr std::int64_t ESPERA_ROTACAO_AUTOMATICA_MS = 200;

// An input line of the bench toggling every periodMs, `toggles` times (0:
// until stopped), from startMs on.
struct SensorBlink {
    std::int64_t periodMs = 0;
    std::int64_t toggles = 0;
    std::int64_t startMs = 0;
};

struct TurnstileState {
    std::uint16_t firstWord = 1;
    std::uint16_t statusBits = 0;  // registered, unauthorised and failure bits (2..8)
    std::uint32_t passages1 = 0;
    std::uint32_t passages2 = 0;
    std::uint32_t unauthorised1 = 0;
    std::uint32_t unauthorised2 = 0;
    bool lastDirection2 = false;
    std::optional<Rotation> rotation;
};

struct SerialCommand {
    std::uint16_t port = 0;
    std::uint16_t length = 0;  // as the command declared it
    Bytes data;
};

struct MifareCommand {
    std::uint16_t port = 0;
    std::uint16_t command = 0;  // 1 read, 0 cancel
    std::uint8_t block = 0;
    std::uint32_t card = 0;
    std::uint8_t keyType = 0;
    Mac key{};
};

// The card reader's notification type (reader-data form).
inline constexpr std::uint16_t NOTIFICACAO_CARTAO_LEITOR = 6;

// The 16 bytes of a block of the simulated card: byte j of block b is
// b * 16 + j, with the card's number (little-endian) in block 0's first bytes.
Bytes MifareBlock(std::uint32_t card, std::uint8_t block);

struct DeviceState {
    std::array<std::uint16_t, NUM_STATUS> status{};
    Outputs outputs;
    std::map<std::pair<std::uint8_t, std::uint8_t>, DisplayMessage> messages;  // by (column, line)
    std::uint64_t messagesReceived = 0;
    std::optional<EditField> editField;
    Bytes keysTyped;  // PINs sent and remote keypad keys, in order
    std::uint64_t keypadRefreshes = 0;
    std::map<std::string, std::string> optionOverrides;  // until restart, by option name
    std::array<PwmChannel, NUM_CANAIS_PWM> pwm{};
    TurnstileState turnstile;
    bool continuousVideo = false;
    std::uint64_t framesRequested = 0;
    std::deque<SerialCommand> serialCommands;  // the latest few
    std::uint64_t serialCommandsReceived = 0;
    std::optional<MifareCommand> lastMifare;
    std::uint64_t mifareCommandsReceived = 0;
    std::uint64_t readerRedetections = 0;
    std::uint64_t displayResets = 0;
    std::uint64_t calibrations = 0;
    std::map<int, SensorBlink> blinks;  // by input line
};

// Serial commands kept for inspection.
inline constexpr std::size_t SERIAL_COMMANDS_KEPT = 16;

// Operating modes as status word 1 carries them in bits 12..15.
inline constexpr std::uint16_t MODO_OFFLINE = 0;
inline constexpr std::uint16_t MODO_ONLINE = 1;
inline constexpr std::uint16_t MODO_INDICE2 = 2;
inline constexpr std::uint16_t MODO_INDICE3 = 3;
void setOperatingMode(DeviceState& state, std::uint16_t mode);

// Turnstile status word: the permitted bits follow outputs 5 and 6.
std::uint16_t turnstileStatus(const DeviceState& state, std::int64_t nowMs);
// Someone went through the turnstile: counts the passage and sets its
// "registered" (or "registered unauthorised") status bit.
void registerPassage(DeviceState& state, bool direction2, bool authorised);
// Starts someone going round in a direction (any rotation in progress is
// settled first).
void startRotation(DeviceState& state, bool direction2, std::int64_t startMs, std::int64_t durationMs);
// Counts a rotation that has ended: authorised when its direction was
// released when it began, and then the release ends, as the arm locks again.
void settleTurnstile(DeviceState& state, std::int64_t nowMs);
// Sensors byte of the turnstile report: sensors 8 and 9 and the last direction.
std::uint8_t turnstileSensors(const DeviceState& state, std::uint32_t inputs);
// The input word the device reads: the bench's lines, plus output n wired back to input n - 1.
std::uint32_t inputWord(const DeviceProfile& profile, const DeviceState& state, std::int64_t nowMs);

}  // namespace zeda::sim
