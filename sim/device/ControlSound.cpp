// Control commands of the devices' loudspeaker: what a device received, the
// last sound written to a file, and a lost piece to make it ask again.

#include <fstream>

#include "sim/device/ControlSupport.h"

namespace zeda::sim::control {

namespace {

// The details describe the last sound in the list, while "numbers" covers the whole list in stored
// order. With nothing received and no loss armed, the text is "sounds=0 numbers=- lose=-".
std::string describeSounds(const SimDevice& d)
{
    const SoundPlayer& player = d.sound();
    std::string out = "sounds=" + std::to_string(player.sounds().size());
    if (!player.sounds().empty()) {
        const ReceivedSound& s = player.sounds().back();
        out += " number=" + std::to_string(s.number) + " bytes=" + std::to_string(s.bytes.size()) +
               " pieces=" + std::to_string(s.pieces) + " requests=" + std::to_string(s.requests) +
               " reasks=" + std::to_string(s.reasks) + " lost=" + std::to_string(s.lost) +
               " state=" + soundEndName(s.end);
    }
    std::string numbers;
    for (const ReceivedSound& s : player.sounds())
        numbers += (numbers.empty() ? "" : ",") + std::to_string(s.number);
    out += " numbers=" + (numbers.empty() ? std::string("-") : numbers);
    out += " lose=" + (player.armedLoss() != 0 ? std::to_string(player.armedLoss()) : std::string("-"));
    return out;
}

// Writes the last received sound, byte for byte, to the path in the fourth word. The empty case is
// refused before the file is opened, because opening truncates whatever was there.
ControlReply dump(Fleet& fleet, const Words& w)
{
    need(w, 4);
    const SimDevice& d = selectOne(fleet, w[1]);
    if (d.sound().sounds().empty()) throw CommandError(addressText(d) + " has received no sound");
    const Bytes& bytes = d.sound().sounds().back().bytes;
    std::ofstream out{std::string(w[3]), std::ios::binary | std::ios::trunc};
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing comes before the check because buffered bytes may not reach the disk until then. A
    // failed open, write or close leaves the stream in error, so one test covers the three.
    out.close();
    if (!out) throw CommandError("cannot write " + std::string(w[3]));
    return {"ok " + std::to_string(bytes.size())};
}

}  // namespace

// Two words ask for a description and, like dump, address a single device; lose and clear accept a
// selection of several.
std::optional<ControlReply> executeSound(Fleet& fleet, const Words& w)
{
    if (w.empty() || w[0] != "sound") return std::nullopt;
    need(w, 2);
    if (w.size() == 2) return ControlReply{"ok " + describeSounds(selectOne(fleet, w[1]))};
    const std::string_view what = w[2];
    if (what == "dump") return dump(fleet, w);
    // Stays 0 for clear, which therefore passes 0 to losePiece; 0 is the value that describeSounds
    // shows as no armed loss. For the same reason a typed "lose 0" is refused.
    std::uint32_t lose = 0;
    if (what == "lose") {
        need(w, 4);
        lose = static_cast<std::uint32_t>(number(w[3], 1000000));
        if (lose == 0) throw CommandError("pieces are numbered from 1");
    } else if (what != "clear") {
        throw CommandError("expected dump, lose or clear");
    }
    // Reached once the action and its number have been checked, so a malformed command changes no
    // device.
    const std::vector<SimDevice*> devices = select(fleet, w[1]);
    for (SimDevice* d : devices) {
        if (what == "clear") d->sound().clear();
        d->sound().losePiece(lose);
    }
    return ControlReply{"ok " + std::to_string(devices.size())};
}

std::string_view soundHelp()
{
    return "sound DEV [dump PATH] | sound DEV|all lose N|clear";
}

}  // namespace zeda::sim::control
