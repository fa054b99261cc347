#pragma once

// The line commands that tests and the demo use to steer a running fleet:
// faults, notifications, mode and field changes, listing. Each line gives
// exactly one answer line, "ok ..." or "err ...". Runs on the fleet's thread.

#include <string>
#include <string_view>

#include "sim/device/Fleet.h"

namespace zeda::sim {

// Where datagrams that a control command makes a device send go (the server,
// which applies the device's faults, or a test).
class DatagramSink {
public:
    virtual ~DatagramSink() = default;
    virtual void send(SimDevice& from, Datagram datagram) = 0;
    // False when image datagrams have no socket to leave from (no --image-port).
    virtual bool sendsImages() const { return true; }
};

struct ControlReply {
    std::string line;  // without the line break
    bool quit = false;
};

class ControlInterpreter {
public:
    ControlInterpreter(Fleet& fleet, DatagramSink& sink);

    ControlReply execute(std::string_view line);

private:
    Fleet& m_fleet;
    DatagramSink& m_sink;
};

}  // namespace zeda::sim
