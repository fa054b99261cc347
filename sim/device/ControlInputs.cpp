// The control commands that change what a device's inputs show over time:
// bench lines switched, toggled or blinking, and someone going round the
// turnstile (by command, or whenever the device releases it).

#include "sim/device/ControlSupport.h"

#include <functional>
#include <string>

namespace zeda::sim::control {

namespace {

// Must stay below 32: a sensor number is used as a bit position in a 32-bit mask, and the loops
// below run up to and including this value.
constexpr int ULTIMO_SENSOR = 23;
constexpr int MAXIMO_MS = 3600000;

// "N" or "N,M,...": sensors 0..23 as a mask.
std::uint32_t sensorMask(std::string_view text)
{
    // Sets one bit per number in the list: "0,3" gives 1 | 8 = 9. A number given twice sets the
    // same bit again and changes nothing.
    std::uint32_t mask = 0;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        mask |= 1u << number(text.substr(0, comma), ULTIMO_SENSOR);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // Reached with an empty text alone, since a pass through the loop either sets a bit or throws.
    if (mask == 0) throw CommandError("expected a sensor number 0..23");
    return mask;
}

ControlReply sensor(Fleet& fleet, const Words& w)
{
    need(w, 4);
    const std::uint32_t mask = sensorMask(w[2]);
    const std::string_view action = w[3];
    if (action == "blink") {
        need(w, 5);
        SensorBlink b;
        b.periodMs = number(w[4], MAXIMO_MS);
        if (b.periodMs == 0) throw CommandError("the blink period must be above 0 ms");
        b.toggles = w.size() > 5 ? number(w[5], 1000000) : 0;
        // The start time is read per device, while the sensors named for one device share it and
        // so blink in step. A blink already stored for a sensor is replaced; the bench word is
        // left as it is.
        return forEach(fleet, w[1], [&](SimDevice& d) {
            b.startMs = d.nowMs();
            for (int n = 0; n <= ULTIMO_SENSOR; ++n) {
                if (mask & (1u << n)) d.state().blinks[n] = b;
            }
        });
    }
    if (action != "on" && action != "off" && action != "toggle")
        throw CommandError("expected on, off, toggle or blink");
    // Bits outside the mask keep their value: toggling mask 9 on a bench of 8 leaves 1. The named
    // sensors also lose their blink, so that the bench level is no longer overlaid by one set
    // earlier.
    return forEach(fleet, w[1], [&](SimDevice& d) {
        std::uint32_t& bench = d.profile().inputs;
        if (action == "on") bench |= mask;
        if (action == "off") bench &= ~mask;
        if (action == "toggle") bench ^= mask;
        for (int n = 0; n <= ULTIMO_SENSOR; ++n) {
            if (mask & (1u << n)) d.state().blinks.erase(n);
        }
    });
}

std::optional<ControlReply> turnstile(Fleet& fleet, const Words& w)
{
    // Other turnstile words give nullopt, not an error, so the caller can tell a command not
    // handled here from a malformed one.
    if (w.size() < 3 || (w[2] != "turn" && w[2] != "auto")) return std::nullopt;
    need(w, 4);
    if (w[2] == "auto") {
        const bool on = onOff(w[3]);
        return forEach(fleet, w[1], [&](SimDevice& d) { d.profile().turnstileAuto = on; });
    }
    if (w[3] != "1" && w[3] != "2") throw CommandError("expected direction 1 or 2");
    const bool direction2 = w[3] == "2";
    const std::int64_t ms = w.size() > 4 ? number(w[4], MAXIMO_MS) : ROTACAO_PADRAO_MS;
    return forEach(fleet, w[1], [&](SimDevice& d) { startRotation(d.state(), direction2, d.nowMs(), ms); });
}

}  // namespace

std::optional<ControlReply> executeInputs(Fleet& fleet, const Words& w)
{
    if (w.empty()) return std::nullopt;
    if (w[0] == "sensor") return sensor(fleet, w);
    if (w[0] == "turnstile") return turnstile(fleet, w);
    return std::nullopt;
}

std::string_view inputsHelp()
{
    return "sensor DEV|all N[,N...] on|off|toggle | sensor DEV|all N[,N...] blink MS [COUNT] | "
           "turnstile DEV|all turn 1|2 [MS] | turnstile DEV|all auto on|off";
}

}  // namespace zeda::sim::control
