#pragma once

// Child processes for the end-to-end tests: the simulator, zeda-cli and the
// namespace plumbing. A Process is killed (SIGTERM, then SIGKILL) and reaped
// when it goes out of scope. Test thread only.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zeda::e2e {

class Process {
public:
    // Starts argv[0] (a path) with pipes on stdin, stdout and stderr.
    explicit Process(const std::vector<std::string>& argv);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return m_pid; }

    // The next line of stdout, or nullopt when none came in time or it closed.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Reads lines until one equals `line`; false on time-out or end of output.
    bool WaitForLine(const std::string& line, std::chrono::milliseconds timeout);
    void WriteLine(const std::string& line);
    // Sends SIGTERM and waits; returns the exit status (or -signal).
    int Stop();
    // Waits for the process to end by itself.
    int Wait(std::chrono::milliseconds timeout);
    std::string Stderr();

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_err = -1;
    bool m_errOpen = true;
    std::string m_outBuffer;
    std::string m_errText;
    bool m_reaped = false;
    int m_status = 0;
};

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a command to completion (killed after the time-out) and captures its output.
CommandResult RunCommand(const std::vector<std::string>& argv,
                  std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Runs a shell command line; throws std::runtime_error when it fails.
void Shell(const std::string& commandLine);

}  // namespace zeda::e2e
