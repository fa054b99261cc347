#pragma once

// Command-line parsing of zeda-cli: the global options that precede the
// command, and helpers for a command's own arguments. Main thread only.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeda::cli {

// A usage error: exit code 2 and the message on stderr.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

enum class OutputFormat { Table, Json, Csv };

struct ExtraNetwork {
    std::uint32_t address = 0;  // network order
    std::uint32_t mask = 0;     // network order
};

struct GlobalOptions {
    std::string password;
    bool passwordGiven = false;
    int timeoutMs = 0;  // 0: the connector's default
    int retries = 1;    // further runs of a read or idempotent write after a time-out
    std::vector<std::uint16_t> ports;
    std::vector<ExtraNetwork> networks;
    OutputFormat format = OutputFormat::Table;
    std::string settingsFile;  // empty: the console's own ZEDA.ini
    bool noSettings = false;   // discovery ignores the stored ports and networks
    bool progress = false;     // progress lines on stderr even when it is no terminal
    bool help = false;
    bool version = false;
};

// Parses the global options, wherever they stand on the line (after "--"
// nothing is taken as one); `rest` receives everything else in order: the
// command, its arguments and its own options.
GlobalOptions ParseGlobalOptions(int argc, char** argv, std::vector<std::string>& rest);

// A device address "IP" or "IP:PORT" (port 5546 when absent).
struct DeviceAddress {
    std::string ip;
    std::uint16_t port = 5546;
};
DeviceAddress ParseDeviceAddress(const std::string& text);

// Network "A.B.C.D/MASK" with MASK as prefix length or dotted mask.
ExtraNetwork ParseNetwork(const std::string& text);
std::uint16_t ParsePort(const std::string& text);
int ParseInt(const std::string& text, const std::string& what, long long min, long long max);
// An integer in decimal, or hexadecimal after "0x" or "$".
int ParseNumber(const std::string& text, const std::string& what, long long min, long long max);

// Pulls "--name VALUE" (or "--name=VALUE") out of args; nullopt when absent.
std::optional<std::string> TakeOption(std::vector<std::string>& args, const std::string& name);
// Pulls a "--name" switch out of args.
bool TakeSwitch(std::vector<std::string>& args, const std::string& name);
// Rejects anything left that looks like an option.
void RejectUnknownOptions(const std::vector<std::string>& args);

}  // namespace zeda::cli
