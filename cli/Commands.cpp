#include "cli/Commands.h"

namespace zeda::cli {

const std::vector<CommandInfo>& AllCommands()
{
    static const std::vector<CommandInfo> commands = {};
    return commands;
}

}  // namespace zeda::cli
