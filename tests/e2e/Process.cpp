/*
 * Starts child processes with pipes on stdin, stdout and stderr, and reads them against
 * steady-clock deadlines. The constructor forks and executes; ReadLine polls both output pipes and
 * buffers what arrives, and WaitForLine and RunCommand are loops over it. Wait reaps the child and
 * stores its status, which Stop and the destructor check first, so a reaped pid is not signalled
 * again. RunCommand reads output before it waits, because a child stuck on a full pipe would not
 * exit.
 */
#include "tests/e2e/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace zeda::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative time-out as "wait for ever".
int remainingMs(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Stops at end of file or when nothing is waiting, so fd must be non-blocking; otherwise read
// would hang while the child keeps the pipe open.
std::string drain(int fd)
{
    std::string text;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace

Process::Process(const std::vector<std::string>& argv)
{
    int in[2], out[2], err[2];
    // Close-on-exec drops the original pipe ends in the child; the copies dup2 makes on 0, 1 and 2
    // do not inherit the flag and survive.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
        throw std::runtime_error("pipe failed");
    }
    m_pid = fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // If the parent kept out[1] open, its own copy would stop stdout from ever reporting end of
    // file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    m_in = in[1];
    m_out = out[0];
    m_err = err[0];
    fcntl(m_err, F_SETFL, O_NONBLOCK);
}

Process::~Process()
{
    if (!m_reaped) Stop();
    if (m_in >= 0) close(m_in);
    if (m_out >= 0) close(m_out);
    if (m_err >= 0) close(m_err);
}

std::optional<std::string> Process::ReadLine(std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    for (;;) {
        auto nl = m_outBuffer.find('\n');
        if (nl != std::string::npos) {
            std::string line = m_outBuffer.substr(0, nl);
            m_outBuffer.erase(0, nl + 1);
            return line;
        }
        // Stderr is drained too, so a chatty child never blocks on a full pipe.
        pollfd p[2] = {{m_out, POLLIN, 0}, {m_errOpen ? m_err : -1, POLLIN, 0}};
        int r = poll(p, 2, remainingMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return std::nullopt;
        if (p[1].revents & POLLIN) m_errText += drain(m_err);
        // A hung-up pipe makes every poll return at once, so it is replaced by -1, which poll
        // ignores.
        if ((p[1].revents & (POLLHUP | POLLERR)) && !(p[1].revents & POLLIN)) m_errOpen = false;
        if (!(p[0].revents & (POLLIN | POLLHUP))) continue;
        char buf[4096];
        ssize_t n = read(m_out, buf, sizeof buf);
        // At end of output an unterminated last line is still handed out once; the next call gives
        // nullopt.
        if (n <= 0) {
            if (m_outBuffer.empty()) return std::nullopt;
            std::string rest;
            rest.swap(m_outBuffer);
            return rest;
        }
        m_outBuffer.append(buf, static_cast<std::size_t>(n));
    }
}

// Lines that do not match are consumed and lost, and one deadline covers them all.
bool Process::WaitForLine(const std::string& line, std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        auto got = ReadLine(std::chrono::milliseconds(remainingMs(deadline)));
        if (!got) return false;
        if (*got == line) return true;
    }
    return false;
}

void Process::WriteLine(const std::string& line)
{
    std::string text = line + "\n";
    if (write(m_in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("could not write to the child process");
    }
}

int Process::Wait(std::chrono::milliseconds timeout)
{
    if (m_reaped) return m_status;
    auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_reaped = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            return m_status;
        }
        // -1000 marks a time-out: exit codes are 0 to 255 and a signal is its small negative
        // number, such as -15 for SIGTERM.
        if (Clock::now() >= deadline) return -1000;
        usleep(5000);
    }
}

int Process::Stop()
{
    if (m_reaped) return m_status;
    kill(m_pid, SIGTERM);
    int status = Wait(std::chrono::seconds(5));
    if (!m_reaped) {
        kill(m_pid, SIGKILL);
        status = Wait(std::chrono::seconds(5));
    }
    return status;
}

std::string Process::Stderr()
{
    m_errText += drain(m_err);
    return m_errText;
}

CommandResult RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout)
{
    Process p(argv);
    CommandResult result;
    auto deadline = Clock::now() + timeout;
    // Read both streams until the child closes them.
    for (;;) {
        // nullopt means end of output or time-out alike; the Wait below tells them apart.
        auto line = p.ReadLine(std::chrono::milliseconds(remainingMs(deadline)));
        if (!line) break;
        result.out += *line + "\n";
    }
    result.exitCode = p.Wait(std::chrono::milliseconds(remainingMs(deadline)));
    if (result.exitCode == -1000) result.exitCode = p.Stop();
    result.err = p.Stderr();
    return result;
}

void Shell(const std::string& commandLine)
{
    int rc = std::system(commandLine.c_str());
    if (rc != 0) throw std::runtime_error("command failed (" + std::to_string(rc) + "): " + commandLine);
}

}  // namespace zeda::e2e
