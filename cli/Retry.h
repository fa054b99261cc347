#pragma once

// Operation-level retry of zeda-cli. A command whose retransmission schedule
// ran out (a time-out, not a refusal by the device) is run again from a fresh
// connection and synchronisation, up to --retries more times, when running it
// twice changes nothing beyond running it once: reads and idempotent writes.
// Other operations (restart, key change, firmware, ...) are never repeated
// blindly; they retry only the synchronisation that precedes their command.
// Main thread only.

#include <string>

#include "cli/CliOptions.h"
#include "protocol/TConectorVTR1.h"

namespace zeda::cli {

// Whether the error says a schedule ran out (the only failure worth a retry).
bool IsTimeout(const EComunicadorVTR1& e);

// Whether the command (its full name, "config get") may run twice.
bool IsIdempotent(const std::string& command);

// Runs `op`, again after a time-out while retries are left.
template <typename Op> auto WithRetries(const GlobalOptions& opts, Op op) -> decltype(op())
{
    for (int attempt = 0;; ++attempt) {
        try {
            return op();
        } catch (const EComunicadorVTR1& e) {
            if (attempt >= opts.retries || !IsTimeout(e)) throw;
        }
    }
}

// Agrees the counters with the device before a command that must not be
// repeated, retrying only the synchronisation, which changes nothing on the
// device; (formato, codigo) is the command that follows, for the message.
void SynchroniseBefore(const GlobalOptions& opts, TConectorVTR1& conector, int formato, int codigo);

}  // namespace zeda::cli
