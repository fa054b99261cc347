#pragma once

// Line channels that feed the control interpreter: standard input (answers on
// standard output) and a unix stream socket (answers to the client). Served by
// the fleet server's loop, so everything runs on the fleet's thread.

#include <memory>
#include <string>
#include <vector>

#include "sim/device/Control.h"
#include "sim/device/FleetServer.h"
#include "sim/device/UniqueFd.h"

namespace zeda::sim {

class ControlChannels {
public:
    ControlChannels(FleetServer& server, ControlInterpreter& interpreter);
    ~ControlChannels();
    ControlChannels(const ControlChannels&) = delete;
    ControlChannels& operator=(const ControlChannels&) = delete;

    // Reads commands from standard input; its end stops the server.
    void enableStdin();
    // Listens on a unix socket at path (a stale socket file there is replaced).
    // Throws std::system_error.
    void listen(const std::string& path);

private:
    struct Client {
        UniqueFd fd;
        std::string pending;
    };

    void readStdin();
    void accept();
    void readClient(int fd);
    // Runs every complete line of `buffer`; false once a quit was seen.
    bool runLines(std::string& buffer, int replyFd);

    FleetServer& m_server;
    ControlInterpreter& m_interpreter;
    bool m_stdin = false;
    std::string m_stdinPending;
    UniqueFd m_listener;
    std::string m_path;
    std::vector<std::unique_ptr<Client>> m_clients;
};

}  // namespace zeda::sim
