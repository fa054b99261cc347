#pragma once

// The commands of zeda-cli. Each takes the global options and its own
// arguments and returns the exit code: 0 success, 1 a device or protocol
// error (message on stderr), 2 a usage error (thrown as UsageError).

#include <functional>
#include <string>
#include <vector>

#include "cli/CliOptions.h"

namespace zeda::cli {

using CommandFn = std::function<int(const GlobalOptions&, std::vector<std::string>&)>;

struct CommandInfo {
    std::string name;
    std::string synopsis;
    std::string summary;
    CommandFn run;
};

// Every command known to the program, in the order the help lists them.
const std::vector<CommandInfo>& AllCommands();

}  // namespace zeda::cli
