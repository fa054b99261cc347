#pragma once

// Word splitting, device selection and argument parsing shared by the
// control command groups (Control.cpp, ControlFirmware.cpp). Fleet thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/device/Control.h"
#include "sim/device/Fleet.h"

namespace zeda::sim::control {

// A command that cannot run; its text follows "err " in the answer.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Words = std::vector<std::string_view>;

Words split(std::string_view line);
// The device address as the console shows it: the port only when it is not the usual one.
std::string addressText(const SimDevice& d);
// "all", "A.B.C.D" (every device at that address) or "A.B.C.D:P".
std::vector<SimDevice*> select(Fleet& fleet, std::string_view which);
SimDevice& selectOne(Fleet& fleet, std::string_view which);
// Runs f on every selected device; answers "ok N" with their count.
ControlReply forEach(Fleet& fleet, std::string_view which, const std::function<void(SimDevice&)>& f);
int number(std::string_view text, int max);
bool onOff(std::string_view text);
Bytes hexPayload(std::string_view text);
// Throws unless the command has at least n words.
void need(const Words& w, std::size_t n);

// The firmware and file-channel commands (ControlFirmware.cpp): nothing when
// the command is not one of them.
std::optional<ControlReply> executeFirmware(Fleet& fleet, const Words& w);
// Their part of the help line.
std::string_view firmwareHelp();

// The sound commands (ControlSound.cpp): nothing when the command is not one of them.
std::optional<ControlReply> executeSound(Fleet& fleet, const Words& w);
std::string_view soundHelp();

// The input commands (ControlInputs.cpp): sensors changing over time and
// turnstile rotations; nothing when the command is not one of them.
std::optional<ControlReply> executeInputs(Fleet& fleet, const Words& w);
std::string_view inputsHelp();

// A notification named by kind (keypad, ibutton, card, heartbeat, record;
// ControlNotify.cpp): its datagram code and payload. Nothing when the kind is
// a number (the raw form).
struct NamedNotification {
    std::uint16_t type;
    Bytes payload;
};
std::optional<NamedNotification> namedNotification(const Words& w);
std::string_view notifyHelp();

}  // namespace zeda::sim::control
