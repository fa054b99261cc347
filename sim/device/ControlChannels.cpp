/*
 * Carries command lines from standard input and from unix socket clients to the interpreter, and
 * each answer back to where its line came from. The server's loop calls a read handler when a
 * watched descriptor is ready; the handler appends what it read to that channel's own buffer, and
 * the complete lines in it are run. A quit or the end of standard input stops the server, while a
 * client that disconnects is merely removed.
 */
#include "sim/device/ControlChannels.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace zeda::sim {

namespace {

// A line longer than this is not a command; the channel drops what it holds.
constexpr std::size_t kMaxLine = std::size_t{64} * 1024;

// Continues after a partial write and after a signal. On another error the rest of the answer is
// dropped and the caller is not told.
void writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // MSG_NOSIGNAL turns a write to a departed client into an error instead of a SIGPIPE that
        // would end the process. Standard output may be a file or pipe, where send does not work.
        const ssize_t n = fd == STDOUT_FILENO ? ::write(fd, text.data() + done, text.size() - done)
                                              : ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

ControlChannels::ControlChannels(FleetServer& server, ControlInterpreter& interpreter)
    : m_server(server), m_interpreter(interpreter)
{
}

// The watch callbacks hold this object's address, so they must be taken off the server before the
// members go.
ControlChannels::~ControlChannels()
{
    if (m_stdin) m_server.unwatch(STDIN_FILENO);
    for (const auto& c : m_clients)
        m_server.unwatch(c->fd.get());
    if (m_listener) {
        m_server.unwatch(m_listener.get());
        ::unlink(m_path.c_str());
    }
}

void ControlChannels::enableStdin()
{
    m_stdin = true;
    m_server.watch(STDIN_FILENO, [this] { readStdin(); });
}

void ControlChannels::listen(const std::string& path)
{
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // The path needs room for its closing zero, so a path exactly as long as the field is refused
    // too.
    if (path.size() >= sizeof sa.sun_path) throw std::system_error(ENAMETOOLONG, std::generic_category(), path);
    std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);
    struct stat st {};
    // Only a socket left by an earlier run is replaced, never another kind of file.
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) throw std::system_error(errno, std::generic_category(), "socket");
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd.get(), 16) != 0) {
        throw std::system_error(errno, std::generic_category(), "control socket " + path);
    }
    // Set only once bind and listen have succeeded: the destructor unlinks m_path only if
    // m_listener is held.
    m_path = path;
    m_listener = std::move(fd);
    m_server.watch(m_listener.get(), [this] { accept(); });
}

bool ControlChannels::runLines(std::string& buffer, int replyFd)
{
    std::size_t start = 0;
    bool keepGoing = true;
    // The step to nl + 1 also runs after a skipped line and after a quit, so both are erased
    // below. With "list\nsho" in the buffer, "list" runs and "sho" waits for the next read.
    for (std::size_t nl; keepGoing && (nl = buffer.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string line = buffer.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines get no answer at all; the interpreter would return an error for them.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        const ControlReply reply = m_interpreter.execute(line);
        // Written before the server is stopped, so the answer to a quit still goes out.
        writeAll(replyFd, reply.line + "\n");
        if (reply.quit) {
            m_server.stop();
            keepGoing = false;
        }
    }
    buffer.erase(0, start);
    if (buffer.size() > kMaxLine) buffer.clear();
    return keepGoing;
}

void ControlChannels::readStdin()
{
    char chunk[4096];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) return;
    if (n <= 0) {
        // End of input ends the run, so a test that closes the pipe stops the simulator.
        m_server.unwatch(STDIN_FILENO);
        // Keeps the destructor from unwatching standard input a second time.
        m_stdin = false;
        m_server.stop();
        return;
    }
    m_stdinPending.append(chunk, static_cast<std::size_t>(n));
    runLines(m_stdinPending, STDOUT_FILENO);
}

void ControlChannels::accept()
{
    for (;;) {
        // The listener is non-blocking, so the loop ends once no connection is waiting. On Linux
        // the accepted socket does not inherit that flag, so long answers wait for room instead of
        // failing.
        UniqueFd fd(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!fd) return;
        auto client = std::make_unique<Client>();
        client->fd = std::move(fd);
        const int raw = client->fd.get();
        // Stored before it is watched, because readClient finds the client by searching this list
        // for the descriptor.
        m_clients.push_back(std::move(client));
        m_server.watch(raw, [this, raw] { readClient(raw); });
    }
}

void ControlChannels::readClient(int fd)
{
    const auto it = std::find_if(m_clients.begin(), m_clients.end(), [fd](const auto& c) { return c->fd.get() == fd; });
    if (it == m_clients.end()) return;
    char chunk[4096];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) return;
    if (n <= 0) {
        // Unwatched while the descriptor is still open; erasing the client destroys its UniqueFd
        // and its pending text, an unfinished line included.
        m_server.unwatch(fd);
        m_clients.erase(it);
        return;
    }
    (*it)->pending.append(chunk, static_cast<std::size_t>(n));
    runLines((*it)->pending, fd);
}

}  // namespace zeda::sim
