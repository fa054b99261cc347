#include "cli/Retry.h"

#include <array>
#include <string_view>

namespace zeda::cli {

bool IsTimeout(const EComunicadorVTR1& e)
{
    return std::string_view(e.what()).rfind("Timeout", 0) == 0;
}

bool IsIdempotent(const std::string& command)
{
    // Reads, and writes that set a value (running them twice leaves the same
    // value). Left out: pulses, restarts, key and address changes, deletes,
    // renames and everything that runs a process on the device.
    static constexpr std::array<std::string_view, 20> idempotent = {
        "info",        "status",     "sensors",   "turnstile", "config get",     "config set", "config save",
        "config load", "clock get",  "clock set", "message",   "clear-messages", "option get", "option set",
        "option list", "mode get",   "pwm get",   "files ls",  "files get",      "files put"};
    for (std::string_view name : idempotent)
        if (name == command) return true;
    return false;
}

void SynchroniseBefore(const GlobalOptions& opts, TConectorVTR1& conector, int formato, int codigo)
{
    if (conector.Sincronizado()) return;
    WithRetries(opts, [&] { conector.Sincronizar(formato, codigo); });
}

}  // namespace zeda::cli
