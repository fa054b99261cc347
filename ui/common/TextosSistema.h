#pragma once

// The messages that reach the windows already worded by the shared layers
// (the update engine, the protocol, local files, the configuration
// catalogue): TraduzirSistema gives one in the windows' language. A message
// built from a listed pattern ("... versão %s.") comes out in the translated
// pattern with its values; a text of several lines is taken line by line;
// an unknown text comes back as it is.
//
// User-interface thread (it reads the installed translator).

#include <QString>

#include <string>

namespace zeda {

QString TraduzirSistema(const std::string& texto);

}  // namespace zeda
