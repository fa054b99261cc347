#pragma once

// Where the program's files live: the executable's folder, and the config and
// logs folders that sit beside it when they exist.
//
// Any thread, except setExecutablePathForTesting (set it before other threads
// ask for paths).

#include <string>

namespace zeda {

// The executable's folder, absolute, with a trailing "/". When the executable
// path yields no folder, the absolute current directory.
std::string PastaExecutavel();

// parent + pasta + "/" + arquivo when the directory parent + pasta exists
// (parent being the folder that holds the executable's folder), else
// PastaExecutavel() + arquivo. The directory is only tested, never created.
std::string CaminhoIrmao(const std::string& arquivo, const std::string& pasta);

std::string CaminhoConfig(const std::string& arquivo);
std::string CaminhoLogs(const std::string& arquivo);
std::string CaminhoExecutavel(const std::string& arquivo);

// Makes the functions above act as if the executable were `caminho` (a file
// path); an empty text goes back to the real executable.
void setExecutablePathForTesting(const std::string& caminho);

}  // namespace zeda
