#pragma once

// A simulated fleet for one end-to-end test: writes its fleet file, starts
// zeda-devsim (optionally inside a DeviceNamespace) with control on stdin and
// waits for it to be ready. Test thread only.

#include <cstddef>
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

// A folder of the test's own in /tmp (or in `parent`), removed with everything
// in it: process ids repeat across the tests' PID namespaces, so names never
// come from them.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& parent = "/tmp");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string Path(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);

// Writes a firmware image of the simulator's format (zeda-devsim
// make-firmware); an empty model fits any model.
void MakeFirmware(const std::string& path, const std::string& version, const std::string& model, std::size_t size);

// The value of "key" in a one-line JSON object as zeda-cli writes it: the text
// of a string value, or the literal of a number or boolean.
std::string JsonValue(const std::string& object, const std::string& key);
// The objects of a JSON array written one per line.
std::vector<std::string> JsonObjects(const std::string& text);

}  // namespace zeda::e2e
