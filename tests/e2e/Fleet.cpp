/*
 * Runs a simulated device fleet as a child process for end-to-end tests, and offers helpers for
 * scratch folders, firmware files and JSON output. The SimulatedFleet constructor writes the fleet
 * file, starts the process and waits for its "ready" line, after which Control exchanges one line
 * each way. JsonObjects cuts a text into flat objects whose fields JsonValue reads.
 */
#include "tests/e2e/Fleet.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zeda::e2e {

SimulatedFleet::SimulatedFleet(const std::vector<std::string>& lines, const std::vector<std::string>& extraArgs,
                               const DeviceNamespace* ns)
{
    m_file = UniqueTempFile("zeda-fleet");
    {
        // The inner block closes the stream, so the file is complete before the process starts.
        std::ofstream out(m_file);
        for (const auto& l : lines)
            out << l << "\n";
    }
    std::vector<std::string> argv = {DevsimPath(), "--fleet-file", m_file, "--stdin-control"};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    // Wraps the whole command, so it must follow the extra arguments.
    if (ns) argv = ns->Inside(argv);
    m_process = std::make_unique<Process>(argv);
    if (!m_process->WaitForLine("ready", std::chrono::seconds(10))) {
        throw std::runtime_error("zeda-devsim did not start: " + m_process->Stderr());
    }
}

SimulatedFleet::~SimulatedFleet()
{
    // The process is released before its fleet file is removed.
    m_process.reset();
    unlink(m_file.c_str());
}

std::string SimulatedFleet::Control(const std::string& command)
{
    // Answers are paired with commands by order alone, so calls must not overlap.
    m_process->WriteLine(command);
    auto answer = m_process->ReadLine(std::chrono::seconds(5));
    if (!answer) throw std::runtime_error("no answer from zeda-devsim to: " + command);
    return *answer;
}

ScratchFolder::ScratchFolder(const std::string& parent)
{
    std::string pattern = parent + "/zeda-e2e-XXXXXX";
    // mkdtemp replaces the X characters in place, hence the writable buffer.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a folder in " + parent);
    m_path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ec;
    // The error_code overload reports failures without throwing, as a destructor needs.
    std::filesystem::remove_all(m_path, ec);
}

std::string ReadWholeFile(const std::string& path)
{
    // A file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void MakeFirmware(const std::string& path, const std::string& version, const std::string& model, std::size_t size)
{
    std::vector<std::string> argv = {DevsimPath(), "make-firmware",      "--version", version,
                                     "--size",     std::to_string(size), "--out",     path};
    if (!model.empty()) argv.insert(argv.end(), {"--model", model});
    CommandResult r = RunCommand(argv);
    if (r.exitCode != 0) throw std::runtime_error("make-firmware failed: " + r.err);
}

std::string JsonValue(const std::string& object, const std::string& key)
{
    // Needs exactly one space after the colon; the first match wins.
    std::string needle = "\"" + key + "\": ";
    auto pos = object.find(needle);
    if (pos == std::string::npos) return "<absent>";
    pos += needle.size();
    if (object[pos] == '"') {
        std::string out;
        for (std::size_t i = pos + 1; i < object.size() && object[i] != '"'; ++i) {
            // Skips the backslash and keeps the next character, so an escaped quote does not end
            // the value.
            if (object[i] == '\\' && i + 1 < object.size()) ++i;
            out += object[i];
        }
        return out;
    }
    // Numbers and literals run to the comma or brace: {"n": 12, "m": 3} gives 12 for n.
    auto end = object.find_first_of(",}", pos);
    return object.substr(pos, end - pos);
}

std::vector<std::string> JsonObjects(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while ((pos = text.find('{', pos)) != std::string::npos) {
        // The first closing brace ends the object, so nested objects are not supported.
        auto end = text.find('}', pos);
        if (end == std::string::npos) break;
        out.push_back(text.substr(pos, end - pos + 1));
        pos = end + 1;
    }
    return out;
}

}  // namespace zeda::e2e
