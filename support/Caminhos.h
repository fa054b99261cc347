#pragma once

// Where the program's files live: the executable's folder, the config and
// logs folders that sit beside it when they exist, and the user's own folders
// when the program is installed or may not write where it runs from.
//
// Any thread, except the ...ForTesting setters (call them before other
// threads ask for paths).

#include <functional>
#include <string>

namespace zeda {

// The executable's folder, absolute, with a trailing "/". When the executable
// path yields no folder, the absolute current directory.
std::string PastaExecutavel();

// parent + pasta + "/" + arquivo when the directory parent + pasta exists
// (parent being the folder that holds the executable's folder), else
// PastaExecutavel() + arquivo. The directory is only tested, never created.
std::string CaminhoIrmao(const std::string& arquivo, const std::string& pasta);

// The read-only data of an installed program (language file, samples):
// "share/zeda/" beside the executable's folder, with a trailing "/". Whether
// the directory exists tells an installed program from one run where it was
// built.
std::string PastaDados();

// The folder CaminhoIrmao chooses when the user may write into it: a build
// folder keeps its files beside the executable. An installed program never
// writes beside its executable, and a folder the user may not write into is
// no use either; then the user's own folder is used, created (mode 0700)
// when missing: $XDG_CONFIG_HOME/zeda (default ~/.config/zeda) for config and
// $XDG_STATE_HOME/zeda/logs (default ~/.local/state/zeda/logs) for logs.
std::string CaminhoConfig(const std::string& arquivo);
std::string CaminhoLogs(const std::string& arquivo);
std::string CaminhoExecutavel(const std::string& arquivo);

// Makes the functions above act as if the executable were `caminho` (a file
// path); an empty text goes back to the real executable.
void setExecutablePathForTesting(const std::string& caminho);

// What the folder rule asks of the system beyond the executable's path.
struct AmbienteCaminhos {
    // Whether this user may create files in the folder (a path ending in "/").
    std::function<bool(const std::string& pasta)> gravavel;
    // An environment variable, "" when unset; "HOME" falls back to the
    // user's entry in the password database.
    std::function<std::string(const std::string& nome)> variavel;
};

// Replaces the real checks (a default-constructed value goes back to them).
void setAmbienteCaminhosForTesting(AmbienteCaminhos ambiente);

}  // namespace zeda
