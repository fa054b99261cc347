#pragma once

// The checks the console makes before it sends a firmware file to a set of
// devices: a file built for one model of the fingerprint family must not go
// to another, and the newer PAXEL needs its own file. The main window's
// update action and zeda-cli ask the same question here.
//
// Pure functions; any thread.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zeda {

// A device about to be updated, as the device list shows it.
struct EquipamentoFirmware {
    std::string NumSerie;
    std::string Modelo;  // model name ("VT-R1", "PAXEL", ...)
    std::string Versao;  // version text as the device reports it
};

// The refusal for the first device whose model does not fit the file, or
// nothing when every device may take it. `arquivo` is the file name without
// its folder; the comparisons are case-sensitive, as the file names are.
std::optional<std::string> ConferirModeloFirmware(std::span<const EquipamentoFirmware> equipamentos,
                                                  std::string_view arquivo);

}  // namespace zeda
