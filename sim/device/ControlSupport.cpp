#include "sim/device/ControlSupport.h"

#include <cctype>

#include "sim/device/FleetSpec.h"

namespace zeda::sim::control {

Words split(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        // Blanks at the end of the line leave start equal to line.size(), so no empty word is
        // stored.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

std::string addressText(const SimDevice& d)
{
    std::string s = IPParaTexto(d.profile().ip);
    if (d.profile().port != PORTA_COMANDOS) s += ":" + std::to_string(d.profile().port);
    return s;
}

std::vector<SimDevice*> select(Fleet& fleet, std::string_view which)
{
    std::vector<SimDevice*> out;
    if (which == "all") {
        for (std::size_t i = 0; i < fleet.size(); ++i)
            out.push_back(&fleet.at(i));
        return out;
    }
    const std::size_t colon = which.find(':');
    Ipv4 ip = 0;
    // Without a colon the position is npos and substr yields the whole text as the address.
    if (!TextoParaIP(which.substr(0, colon), ip)) throw CommandError("not a device: " + std::string(which));
    if (colon == std::string_view::npos) {
        out = fleet.withAddress(ip);
    } else {
        std::uint64_t port = 0;
        if (!parseNumber(which.substr(colon + 1), port) || port > 65535) {
            throw CommandError("not a device: " + std::string(which));
        }
        if (SimDevice* d = fleet.find(ip, static_cast<std::uint16_t>(port))) out.push_back(d);
    }
    if (out.empty()) throw CommandError("no device at " + std::string(which));
    return out;
}

SimDevice& selectOne(Fleet& fleet, std::string_view which)
{
    std::vector<SimDevice*> devices = select(fleet, which);
    if (devices.size() != 1) throw CommandError(std::string(which) + " names more than one device");
    return *devices.front();
}

int number(std::string_view text, int max)
{
    std::uint64_t v = 0;
    // Compared in 64 bits before narrowing, so 4294967297 is refused instead of turning into 1.
    if (!parseNumber(text, v) || v > static_cast<std::uint64_t>(max)) {
        throw CommandError("bad number: " + std::string(text));
    }
    return static_cast<int>(v);
}

bool onOff(std::string_view text)
{
    if (text == "on") return true;
    if (text == "off") return false;
    throw CommandError("expected on or off: " + std::string(text));
}

Bytes hexPayload(std::string_view text)
{
    Bytes out;
    // split never yields an empty word, so a dash has to stand for the empty payload.
    if (text == "-") return out;
    if (text.size() % 2 != 0) throw CommandError("odd number of hex digits");
    for (std::size_t i = 0; i < text.size(); i += 2) {
        std::uint64_t v = 0;
        // The prefix makes parseNumber read each pair in base 16: "0A1f" becomes the bytes 10 and
        // 31.
        if (!parseNumber("0x" + std::string(text.substr(i, 2)), v)) throw CommandError("not hex: " + std::string(text));
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

void need(const Words& w, std::size_t n)
{
    // The count includes the command word itself, so n = 3 demands two arguments.
    if (w.size() < n) throw CommandError(std::string(w.empty() ? "" : w[0]) + ": missing arguments");
}

ControlReply forEach(Fleet& fleet, std::string_view which, const std::function<void(SimDevice&)>& f)
{
    const std::vector<SimDevice*> devices = select(fleet, which);
    for (SimDevice* d : devices)
        f(*d);
    return ControlReply{"ok " + std::to_string(devices.size())};
}

}  // namespace zeda::sim::control
