#pragma once

// Where zeda-cli searches for devices: the ports and networks of the options
// plus, unless --no-settings, those stored in the settings file (the ones the
// windows' search options keep), and the text that tells the user where a
// search looked. Main thread only.

#include <string>
#include <vector>

#include "cli/CliOptions.h"

namespace zeda::cli {

// The settings file of the options: --settings, else the console's ZEDA.ini.
std::string SettingsPath(const GlobalOptions& opts);

// The options with the stored ports and networks added to theirs (each once).
GlobalOptions WithStoredSearch(const GlobalOptions& opts);

// One line each for the adapters, the further networks and the ports a
// discovery with these options searches.
std::vector<std::string> SearchedPlaces(const GlobalOptions& opts);

}  // namespace zeda::cli
