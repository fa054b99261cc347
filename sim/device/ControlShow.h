#pragma once

// The one-line descriptions the control command "show DEV [SECTION]" answers
// with (after "ok "). Fleet thread only.

#include <stdexcept>
#include <string>
#include <string_view>

#include "sim/device/SimDevice.h"

namespace zeda::sim {

// A section name the device does not describe.
class UnknownSection : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The session and fault summary of "show DEV".
std::string describeDevice(const SimDevice& device);
// One section: net, configs, status, options, outputs, messages, edit,
// clock, key, pins, pwm, serial, mifare, tables, turnstile, capture.
std::string describeSection(SimDevice& device, std::string_view section);
// The section names, for the help line.
std::string_view sectionNames();

// Bytes as upper-case hexadecimal digits; "-" for none.
std::string hexText(ByteSpan bytes);
// A text with spaces, "%", "/", "=" and bytes outside printable ASCII as %XX.
std::string escapedText(std::string_view text);

}  // namespace zeda::sim
