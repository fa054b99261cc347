#pragma once

// The program's file version as stamped by the build.
//
// Any thread.

#include <string>

namespace zeda {

// Four decimal numbers joined by ".": major, minor, release, build.
std::string VersaoArquivo();

}  // namespace zeda
