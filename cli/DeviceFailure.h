#pragma once

// Turns the failure of a device operation into what a technician can act on:
// the device's address and, in words, what went wrong. The protocol layer's
// texts ("Timeout (cmd 4, 2)", "Status 1 (Cmd. 5, 7)") are kept for the
// windows; here a time-out is looked into (does the device answer clear
// requests, is it in its boot loader, did a discovery find it on another
// port) and a refusal keeps the device's text as the detail. Main thread
// only; the look-ups open connectors of their own, so the failing one must be
// gone.

#include <exception>
#include <string>

#include "cli/CliOptions.h"

namespace zeda::cli {

// What went wrong, without the address: for a time-out, after asking the
// device again as above.
std::string FailureReason(const GlobalOptions& opts, const DeviceAddress& addr, const std::exception& e);

// "ADDR: " + FailureReason.
std::string DescribeFailure(const GlobalOptions& opts, const DeviceAddress& addr, const std::exception& e);

// The wording of a refusal or other failure of one operation on a device that
// did answer before ("the device refused the command (Status 1 (Cmd. 5, 11))").
std::string RefusalReason(const std::exception& e);

}  // namespace zeda::cli
