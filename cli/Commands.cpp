/*
 * Gathers the commands of every group into one list that the rest of the program shares. Each
 * registrar appends its entries to the same vector, so the order of the calls is the order of the
 * list. The list is built on the first request and not changed afterwards.
 */
#include "cli/Commands.h"

namespace zeda::cli {

// A new group needs a declaration here and a call in AllCommands; with the declaration alone it
// compiles, but its commands are missing from the list.
void RegisterDiscoveryCommands(std::vector<CommandInfo>& out);
void RegisterDeviceCommands(std::vector<CommandInfo>& out);
void RegisterConfigCommands(std::vector<CommandInfo>& out);
void RegisterDisplayCommands(std::vector<CommandInfo>& out);
void RegisterOutputCommands(std::vector<CommandInfo>& out);
void RegisterSoundCommands(std::vector<CommandInfo>& out);
void RegisterOptionCommands(std::vector<CommandInfo>& out);
void RegisterNetworkCommands(std::vector<CommandInfo>& out);
void RegisterSettingsCommands(std::vector<CommandInfo>& out);
void RegisterFirmwareCommands(std::vector<CommandInfo>& out);
void RegisterMaintenanceCommands(std::vector<CommandInfo>& out);
void RegisterFileCommands(std::vector<CommandInfo>& out);
void RegisterImageCommands(std::vector<CommandInfo>& out);
void RegisterPanelCommands(std::vector<CommandInfo>& out);
void RegisterPeripheralCommands(std::vector<CommandInfo>& out);
void RegisterStressCommands(std::vector<CommandInfo>& out);

const std::vector<CommandInfo>& AllCommands()
{
    // Built once, on the first call, so references to it stay valid until the program exits. A
    // registrar must not call AllCommands itself, as that would re-enter this initialisation.
    static const std::vector<CommandInfo> commands = [] {
        std::vector<CommandInfo> all;
        RegisterDiscoveryCommands(all);
        RegisterDeviceCommands(all);
        RegisterConfigCommands(all);
        RegisterDisplayCommands(all);
        RegisterOutputCommands(all);
        RegisterSoundCommands(all);
        RegisterOptionCommands(all);
        RegisterNetworkCommands(all);
        RegisterSettingsCommands(all);
        RegisterFirmwareCommands(all);
        RegisterMaintenanceCommands(all);
        RegisterFileCommands(all);
        RegisterImageCommands(all);
        RegisterPanelCommands(all);
        RegisterPeripheralCommands(all);
        RegisterStressCommands(all);
        return all;
    }();
    return commands;
}

}  // namespace zeda::cli
