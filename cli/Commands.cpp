#include "cli/Commands.h"

namespace zeda::cli {

void RegisterDiscoveryCommands(std::vector<CommandInfo>& out);

const std::vector<CommandInfo>& AllCommands()
{
    static const std::vector<CommandInfo> commands = [] {
        std::vector<CommandInfo> all;
        RegisterDiscoveryCommands(all);
        return all;
    }();
    return commands;
}

}  // namespace zeda::cli
