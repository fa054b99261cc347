#pragma once

// What the firmware and file-command end-to-end tests share: zeda-cli runs,
// the device's settings as the simulator shows them, the image a device
// received, and a terminal for the questions zeda-cli asks. Test thread only.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/Format.h"
#include "tests/e2e/Fleet.h"

namespace zeda::e2e {

// The server entry the device most tests use (kDevice) starts with.
extern const char* const kServer;       // fleet-file fields
extern const char* const kServerShown;  // as "show DEV net" writes it

// The per-device configuration file zeda-cli keeps for a serial number, and
// its removal (a file left by an earlier run must not be restored).
std::string ConfigFileOfCli(const std::string& serial);
void ForgetSavedConfiguration(const std::string& serial);

// What an update must leave as it found it.
struct DeviceSettings {
    std::string configs;  // "show DEV configs"
    std::string server;   // the server entries of "show DEV net"
    std::string version;
};
DeviceSettings ReadSettings(SimulatedFleet& fleet, const std::string& device = kDevice);

// The last image the device received whole ("<err ...>" when none).
std::string ReceivedFirmware(SimulatedFleet& fleet, const std::string& device, const std::string& folder);

// Every line occurs in the text, in this order.
void ExpectInOrder(const std::string& text, const std::vector<const char*>& lines);

// One device (kDevice) behind a veth link, and a folder of the test's own.
class FirmwareTest : public ::testing::Test {
protected:
    std::string ReceivedFirmware(SimulatedFleet& fleet, const std::string& device = kDevice);

    DeviceNamespace m_ns{"10.250.0.1/16", {"10.250.1.1/16", "10.250.1.2/16"}};
    ScratchFolder m_folder;
};

// A program on a terminal of its own (a pseudo-terminal), for the questions
// zeda-cli asks only there.
class TerminalSession {
public:
    explicit TerminalSession(const std::vector<std::string>& argv);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    pid_t Pid() const { return m_pid; }
    // Reads the output until `text` appears after what earlier calls found.
    bool Expect(const std::string& text, std::chrono::milliseconds timeout);
    void Type(const std::string& line);
    // Reads to the end and returns the exit status (-1000 on time-out).
    int Wait(std::chrono::milliseconds timeout);
    const std::string& Output() const { return m_output; }

private:
    pid_t m_pid = -1;
    int m_master = -1;
    bool m_reaped = false;
    std::string m_output;
    std::size_t m_seen = 0;
};

}  // namespace zeda::e2e
