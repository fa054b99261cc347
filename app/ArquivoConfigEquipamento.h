#pragma once

// The per-device file "ZEDAcfg-<serial>.INI" in the config folder: the
// device's network data and, for the models whose configurations are saved
// too, the current and default value of each numbered configuration. The
// firmware update writes it before the update and reads it back afterwards to
// restore the device.
//
// Pure functions over a path or an ArquivoIni: any thread, one caller per file
// at a time.

#include "app/ArquivoIni.h"
#include "protocol/wire/Codec.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zeda {

inline constexpr std::string_view SECAO_DADOS_IP = "IPData";
inline constexpr std::string_view SECAO_CONFIGURACOES_EQUIPAMENTO = "Devices";

// The IP data kept in the file.
struct DadosIP {
    Mac MAC{};  // the device's
    Ipv4 IP = 0;
    Ipv4 Mascara = 0;
    Mac MACServidor{};
    Ipv4 IPServidor = 0;

    bool operator==(const DadosIP&) const = default;
};

// One numbered configuration: configuration n is element n - 1.
struct ConfiguracaoSalva {
    std::uint16_t Valor = 0;
    std::uint16_t Padrao = 0;

    bool operator==(const ConfiguracaoSalva&) const = default;
};

struct ConteudoConfigEquipamento {
    DadosIP Dados;
    std::vector<ConfiguracaoSalva> Configuracoes;
};

// "ZEDAcfg-" + the serial-number text with every ":" replaced by "-" + ".INI".
std::string NomeArquivoConfigEquipamento(std::string_view serie);
// The same name in the config folder (CaminhoConfig).
std::string CaminhoArquivoConfigEquipamento(std::string_view serie);

// Writes the IPData keys (replacing those already there), erases the Devices
// section and writes it again with Value n and Default n for each
// configuration given; an empty list leaves the file without a Devices section.
// Other sections and lines are kept as they are.
void EscreverConfigEquipamento(ArquivoIni& arquivo, const DadosIP& dados,
                               std::span<const ConfiguracaoSalva> configuracoes);
// Missing keys read as empty texts: an IP that is not a dotted IPv4 address
// reads as 0.0.0.0, a MAC by LerMAC's rule. Configurations are read for
// n = 1, 2, ... while Value n exists; a missing or bad Value n or Default n
// (not an integer from 0 to 65535) reads as 0.
ConteudoConfigEquipamento LerConfigEquipamento(const ArquivoIni& arquivo);

// The same on a file: a missing file reads as empty and is created by the
// write; any other failure throws ErroArquivoIni. The write replaces the file
// at once, so a failed save leaves the previous file whole.
void GravarArquivoConfigEquipamento(const std::string& caminho, const DadosIP& dados,
                                    std::span<const ConfiguracaoSalva> configuracoes);
ConteudoConfigEquipamento LerArquivoConfigEquipamento(const std::string& caminho);

}  // namespace zeda
