/*
 * Most helpers send text commands to the simulator and cut the wanted part out of the answer, so
 * they depend on its exact wording. TerminalSession runs a child on a pseudo-terminal: the
 * constructor forks it, Type() writes to it, and Expect() is the one place that reads, collecting
 * output in m_output and moving m_seen past each match. Wait() drains the output through Expect()
 * before it reaps the child, and the destructor kills a child that was not reaped.
 */
#include "tests/e2e/test_firmware_support.h"

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <stdexcept>

#include "app/ArquivoConfigEquipamento.h"
#include "support/Caminhos.h"

namespace zeda::e2e {

const char* const kServer = "server=10.250.0.99 servermac=00:11:22:33:44:55";
// The same address pair as kServer in the simulator's output format; the two have to change
// together.
const char* const kServerShown = "server0=10.250.0.99/00:11:22:33:44:55";

std::string ConfigFileOfCli(const std::string& serial)
{
    // The command line keeps the files where its own executable decides.
    setExecutablePathForTesting(CliPath());
    std::string path = CaminhoArquivoConfigEquipamento(serial);
    setExecutablePathForTesting("");
    return path;
}

void ForgetSavedConfiguration(const std::string& serial)
{
    // A file that does not exist makes remove() fail, which is fine here, so the result is
    // ignored.
    std::remove(ConfigFileOfCli(serial).c_str());
}

DeviceSettings ReadSettings(SimulatedFleet& fleet, const std::string& device)
{
    DeviceSettings s;
    s.configs = fleet.Control("show " + device + " configs");
    const std::string net = fleet.Control("show " + device + " net");
    // The three server entries, without the address fields a test may change.
    auto from = net.find("server0=");
    s.server = from == std::string::npos ? net : net.substr(from);
    const std::string all = fleet.Control("show " + device);
    auto v = all.find(" version=");
    // " version=" is 9 characters long, so " version=1.00.31 " yields "1.00.31". With no space
    // after the value, the huge count makes substr() stop at the end of the text.
    if (v != std::string::npos) s.version = all.substr(v + 9, all.find(' ', v + 9) - v - 9);
    return s;
}

std::string ReceivedFirmware(SimulatedFleet& fleet, const std::string& device, const std::string& folder)
{
    const std::string path = folder + "/received-" + device + ".bin";
    const std::string answer = fleet.Control("firmware " + device + " " + path);
    // A refusal comes back in angle brackets, so a comparison with the expected image fails and
    // the reason is kept.
    if (answer.rfind("ok", 0) != 0) return "<" + answer + ">";
    std::string bytes = ReadWholeFile(path);
    std::remove(path.c_str());
    return bytes;
}

void ExpectInOrder(const std::string& text, const std::vector<const char*>& lines)
{
    std::size_t at = 0;
    for (const char* line : lines) {
        auto found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << text;
        // A missing line leaves the position alone, so the remaining lines are still checked.
        if (found != std::string::npos) at = found;
    }
}

std::string FirmwareTest::ReceivedFirmware(SimulatedFleet& fleet, const std::string& device)
{
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return e2e::ReceivedFirmware(fleet, device, m_folder.Path(""));
}

TerminalSession::TerminalSession(const std::vector<std::string>& argv)
{
    int master = -1;
    m_pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (m_pid < 0) throw std::runtime_error("forkpty failed");
    if (m_pid == 0) {
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only if execv() fails. _exit() keeps the forked copy from running the test
        // program's exit handlers or flushing its buffers; Wait() then returns 127.
        _exit(127);
    }
    m_master = master;
}

TerminalSession::~TerminalSession()
{
    // Once reaped, the process number may belong to another process and must not be signalled.
    if (!m_reaped) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    if (m_master >= 0) close(m_master);
}

bool TerminalSession::Expect(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Searches everything unread, not just the newest piece, because the text may be split
        // over two reads.
        if (m_output.find(text, m_seen) != std::string::npos) {
            m_seen = m_output.find(text, m_seen) + text.size();
            return true;
        }
        // Recomputed on each round, so interrupted polls and partial output do not extend the
        // timeout.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{m_master, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        char buf[4096];
        ssize_t n = read(m_master, buf, sizeof buf);
        // EIO: the child closed the terminal (it ended).
        if (n <= 0) return false;
        m_output.append(buf, static_cast<std::size_t>(n));
    }
}

void TerminalSession::Type(const std::string& line)
{
    // The terminal normally echoes input, so typed text can turn up in m_output as well.
    const std::string text = line + "\n";
    if (write(m_master, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("could not type on the terminal");
    }
}

int TerminalSession::Wait(std::chrono::milliseconds timeout)
{
    // Read to the end, so a child writing its last lines never blocks.
    Expect("\x01never\x01", timeout);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_reaped = true;
            // A signal gives a negative number, such as -9 for SIGKILL, so -1000 cannot be
            // confused with an exit status or a signal.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        }
        usleep(10000);
    }
    return -1000;
}

}  // namespace zeda::e2e
