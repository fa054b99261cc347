#pragma once

// The checks the console makes before it sends a firmware file to a set of
// devices: a file built for one model of the fingerprint family must not go
// to another, and the newer PAXEL needs its own file; and the file itself
// must be readable whole, not empty, and of a size the device's firmware path
// can carry. The main window's update action, the firmware worker and
// zeda-cli ask the same questions here.
//
// Pure functions; any thread.

#include <cstdint>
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

// The roads by which firmware reaches a device, each with its own limits.
enum class CaminhoFirmware {
    Blocos,   // 128-byte blocks to the boot loader
    TFTP,     // TFTP write to the boot loader
    Arquivo,  // the file "NA" uploaded to the running application
};

CaminhoFirmware CaminhoFirmwarePorFamilia(bool familiaTFTP, bool familiaArquivos);

// The sizes a path can carry: the block path needs one whole block and names
// the next block in 16 bits; TFTP numbers its 512-byte blocks in 16 bits; the
// upload announces the size in 32 bits.
std::uint64_t TamanhoMinimoFirmware(CaminhoFirmware caminho);
std::uint64_t TamanhoMaximoFirmware(CaminhoFirmware caminho);

struct ArquivoFirmware {
    std::string Conteudo;             // the whole file, when it was read
    std::optional<std::string> Erro;  // why it cannot be sent; nothing when it can
};

// Reads the whole file and checks it for the path. Never throws for a file
// problem: the reason is in Erro.
ArquivoFirmware LerArquivoFirmware(const std::string& caminho, CaminhoFirmware via);

}  // namespace zeda
