#pragma once

// Errors of the device protocol layer.

#include <stdexcept>
#include <string>

namespace zeda {

// Every failure of the protocol layer; the message is shown to the user as is.
class EComunicadorVTR1 : public std::runtime_error {
public:
    explicit EComunicadorVTR1(const std::string& message) : std::runtime_error(message) {}
};

// A datagram ended before a field that had to be read: its handling is
// abandoned silently. Receive paths catch it and drop the datagram; it is
// never shown to the user.
class DatagramaDescartado : public std::exception {
public:
    const char* what() const noexcept override { return "datagram too short"; }
};

}  // namespace zeda
