#pragma once

// The file in which the configurations window and zeda-cli keep a set of
// configuration values: section "Configuration", keys "Value"n (the value in
// decimal) and "Use"n (1 when the configuration is marked to be written), for
// n = 1..16.
//
// Pure functions over a path or an ArquivoIni: any thread, one caller per file
// at a time.

#include "app/ArquivoIni.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zeda {

inline constexpr std::string_view SECAO_CONFIGURACAO = "Configuration";
inline constexpr int NUM_CONFIGURACOES_ARQUIVO = 16;

// One row of the file.
struct ConfiguracaoArquivo {
    std::optional<std::int64_t> Valor;  // none: "Value"n absent (or not a number)
    bool Usar = false;                  // "Use"n

    bool operator==(const ConfiguracaoArquivo&) const = default;
};

// Configuration n is element n - 1.
using ConfiguracoesArquivo = std::array<ConfiguracaoArquivo, NUM_CONFIGURACOES_ARQUIVO>;

// For n = 1..16: writes "Value"n when the row has a value, else removes that
// key, and writes "Use"n as 1 or 0. Other sections and keys are kept.
void EscreverConfiguracoes(ArquivoIni& arquivo, const ConfiguracoesArquivo& configuracoes);
// A "Value"n that is absent, is not an integer (decimal, or hexadecimal after
// "$") or is -1 reads as no value; "Use"n is marked when it is a non-zero
// integer.
ConfiguracoesArquivo LerConfiguracoes(const ArquivoIni& arquivo);

// The same on a file. Saving changes an existing file in place of its
// "Configuration" keys and replaces it at once; loading a missing file throws
// ErroArquivoIni, since the user named a file that must exist.
void SalvarArquivoConfiguracoes(const std::string& caminho, const ConfiguracoesArquivo& configuracoes);
ConfiguracoesArquivo CarregarArquivoConfiguracoes(const std::string& caminho);

}  // namespace zeda
