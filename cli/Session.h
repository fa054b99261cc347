#pragma once

// What several zeda-cli commands share: applying the global options to the
// communicator, connecting to one device with the fallback key rule, and
// stopping on Ctrl-C. Main thread only, except StopRequested (any thread).

#include <chrono>
#include <memory>
#include <string>

#include "cli/CliOptions.h"
#include "protocol/TConectorVTR1.h"

namespace zeda::cli {

// The communicator with the extra ports and networks of the options; turns a
// port that cannot be bound into the port-in-use message.
class TComunicadorVTR1& OpenCommunicator(const GlobalOptions& opts);

// SIGINT and SIGTERM set a flag instead of ending the process.
void InstallStopHandler();
bool StopRequested();
// Sleeps up to `d`, returning early (false) when a stop was requested.
bool SleepUnlessStopped(std::chrono::milliseconds d);

// A started connector to ADDR with the options' time-out.
std::unique_ptr<TConectorVTR1> Connect(const GlobalOptions& opts, const DeviceAddress& addr);

// Gives the connector the key derived from the options' password.
void InstallPasswordKey(const GlobalOptions& opts, TConectorVTR1& conector);

// Runs `op` on the connector; when it fails with a protocol error and a
// password was given, installs the key derived from it and runs `op` again.
template <typename Op>
auto WithFallbackKey(const GlobalOptions& opts, TConectorVTR1& conector, Op op) -> decltype(op())
{
    try {
        return op();
    } catch (const EComunicadorVTR1&) {
        if (!opts.passwordGiven) throw;
    }
    InstallPasswordKey(opts, conector);
    return op();
}

}  // namespace zeda::cli
