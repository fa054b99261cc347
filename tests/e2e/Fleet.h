#pragma once

// A simulated fleet for one end-to-end test: writes its fleet file, starts
// zeda-devsim (optionally inside a DeviceNamespace) with control on stdin and
// waits for it to be ready. Test thread only.

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/Process.h"
#include "tests/e2e/TestBed.h"

namespace zeda::e2e {

class SimulatedFleet {
public:
    // `lines`: fleet-file lines; `extraArgs`: further command-line flags.
    SimulatedFleet(const std::vector<std::string>& lines, const std::vector<std::string>& extraArgs = {},
                   const DeviceNamespace* ns = nullptr);
    ~SimulatedFleet();

    // Sends one control command and returns its answer line ("ok ..." or "err ...").
    std::string Control(const std::string& command);

private:
    std::string m_file;
    std::unique_ptr<Process> m_process;
};

// The value of "key" in a one-line JSON object as zeda-cli writes it: the text
// of a string value, or the literal of a number or boolean.
std::string JsonValue(const std::string& object, const std::string& key);
// The objects of a JSON array written one per line.
std::vector<std::string> JsonObjects(const std::string& text);

}  // namespace zeda::e2e
