#pragma once

// Network plumbing of the end-to-end tests. They already run in a private
// network namespace (netns-run); a DeviceNamespace adds a second one for the
// simulated devices, joined to the test's by a veth pair, so the console
// reaches them over a real link on the devices' own port 5546 with no default
// route, as on a technician's isolated device network. Test thread only.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/Process.h"

namespace zeda::e2e {

class DeviceNamespace {
public:
    // consoleCidr: the test's side of the link (e.g. "10.250.0.1/16");
    // deviceCidrs: addresses put on the devices' side (e.g. "10.250.1.1/16").
    DeviceNamespace(const std::string& consoleCidr, const std::vector<std::string>& deviceCidrs);
    ~DeviceNamespace();

    // The command line that runs argv inside the devices' namespace.
    std::vector<std::string> Inside(const std::vector<std::string>& argv) const;

private:
    std::unique_ptr<Process> m_holder;
    std::string m_pid;
};

// Addresses first, first+1, ... as dotted texts ("10.250.1.1", 3 -> .1 .2 .3).
std::vector<std::string> AddressRange(const std::string& first, int count);

// A new empty file in /tmp with a name no other test uses.
std::string UniqueTempFile(const std::string& prefix);

// The one device most tests use.
inline constexpr const char* kDevice = "10.250.1.1";

// Path of the built programs.
std::string CliPath();
std::string DevsimPath();

// Runs zeda-cli with these arguments (see RunCommand).
CommandResult Cli(std::vector<std::string> args, std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace zeda::e2e
