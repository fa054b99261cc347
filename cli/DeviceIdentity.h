#pragma once

// Who a device is and which side of it answers: its serial number, model and
// version as its application reports them, or, for a device that answers
// only from its boot loader, what the boot loader's information record says.
// The firmware and maintenance commands decide with it what the main window
// decides with the device list's row. Main thread only.

#include <string>

#include "cli/CliOptions.h"

namespace zeda::cli {

struct DeviceIdentity {
    std::string serial;     // serial-number text
    int model = 0;          // model code
    std::string modelName;  // "VT-R1", "PAXEL", ...
    std::string version;    // empty for a device in its boot loader
    bool bootLoader = false;
};

// Asks the application (version, serial number, identification); when it
// does not answer, asks the boot loader. Throws EComunicadorVTR1 when neither
// answers.
DeviceIdentity IdentifyDevice(const GlobalOptions& opts, const DeviceAddress& addr);

// "serial (model, version)" or "serial (model, boot loader)".
std::string DescribeDevice(const DeviceIdentity& id);

}  // namespace zeda::cli
