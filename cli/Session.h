#pragma once

// What several zeda-cli commands share: applying the global options to the
// communicator, connecting to one device with the fallback key rule, running
// an operation on several devices in turn or with the device's server taken
// over, and stopping on Ctrl-C. Main thread only, except StopRequested (any
// thread).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// The key of a password given as UTF-8; a character outside Windows-1252 is
// a usage error with the system's message.
Chave PasswordKey(const std::string& password);
// Refuses, before any device is contacted, a --password that cannot become a key.
void CheckPassword(const GlobalOptions& opts);

// A started connector to ADDR with the options' time-out. With --password,
// a synchronisation under the default key tells whether the device takes it;
// when it does not, the key derived from the password is installed, so every
// operation afterwards runs once under the right key.
std::unique_ptr<TConectorVTR1> Connect(const GlobalOptions& opts, const DeviceAddress& addr);

// The device this run contacted last (Connect notes it), so that a failure
// that reaches the end of a command can name it.
void NoteDevice(const DeviceAddress& addr);
std::optional<DeviceAddress> LastDevice();

// Gives the connector the key derived from the options' password.
void InstallPasswordKey(const GlobalOptions& opts, TConectorVTR1& conector);

// Runs `op` on the connector; when it fails with a protocol error and a
// password was given, installs the key derived from it and runs `op` again.
template <typename Op> auto WithFallbackKey(const GlobalOptions& opts, TConectorVTR1& conector, Op op) -> decltype(op())
{
    try {
        return op();
    } catch (const EComunicadorVTR1&) {
        if (!opts.passwordGiven) throw;
    }
    InstallPasswordKey(opts, conector);
    return op();
}

// Every argument as a device address (usage error for one that is not).
std::vector<DeviceAddress> ParseDeviceAddresses(const std::vector<std::string>& args);
std::string AddressText(const DeviceAddress& addr);
// Mode indexes of ModoOperacao as the commands show and take them: "online",
// "offline", "2", "3".
std::string ModeName(int index);

using DeviceOperation = std::function<void(TConectorVTR1& conector, const DeviceAddress& addr)>;

// Connects to each device in turn and runs `op`; a failure is written to
// stderr as "ADDR: what went wrong" (DescribeFailure) and the next device
// follows. Returns the exit
// code: 0 when every device succeeded, else 1.
// `idempotent`: an operation that may run twice is run again (a fresh
// connection) after a time-out, as --retries allows.
int ForEachDevice(const GlobalOptions& opts, const std::vector<DeviceAddress>& addrs, const DeviceOperation& op,
                  bool idempotent = false);

// Runs `op` with this workstation as the device's server (the device's serial
// number is `serial`), giving the device its former server back afterwards. A
// restore that failed behind the operation's own failure is written to stderr.
void WithServerTakeover(TConectorVTR1& conector, const std::string& serial, const std::function<void()>& op);

}  // namespace zeda::cli
