#pragma once

// The fleet comparison: configurations 1 to 16 of several devices side by
// side, which configurations differ between them, and which cells differ from
// the first device. The configurations window's fleet view and
// `zeda-cli config compare` both build on it, so the two agree on what
// "differs" means and write the same CSV.
//
// LerConfiguracoesFrota blocks on the device exchanges: call it from the
// thread that owns the connection. Everything else is pure: any thread.

#include "app/TomadaServidor.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zeda {

inline constexpr int NUM_CONFIGURACOES_FROTA = 16;

// What was read of one device.
struct LeituraFrota {
    std::string Rotulo;  // how the device is named: its address as given, or its serial
    // Configuration n is element n - 1; empty where it was not read.
    std::array<std::optional<std::uint16_t>, NUM_CONFIGURACOES_FROTA> Valores{};
    std::string Erro;  // why the reading stopped; empty when it did not fail

    bool Falhou() const { return !Erro.empty(); }
};

// One configuration across the devices.
struct LinhaComparacao {
    int Numero = 0;
    std::string Nome;
    std::vector<std::optional<std::uint16_t>> Valores;  // one per device, in order
    // Per device: its value was read and differs from the reference, the
    // first device's value (or, when the first device has none, the first
    // value read).
    std::vector<bool> DifereDaReferencia;
    // The values read are not all equal (false with fewer than two read).
    bool Diferem = false;
};

// One row per configuration 1..16.
std::vector<LinhaComparacao> CompararFrota(const std::vector<LeituraFrota>& leituras);

// The comparison as CSV: the header "config,name," and the devices' labels,
// then one row per configuration with the values in decimal and an empty cell
// where a device was not read. Lines end with "\n".
std::string TextoCsvComparacao(const std::vector<LeituraFrota>& leituras);

// Reads configurations 1..16 of one device in order under the server takeover
// into `leitura`; the first failure (of the takeover or of a read) ends the
// reading, and its message goes into leitura.Erro. `lerConfiguracao` reads
// configuration n.
void LerConfiguracoesFrota(IEquipamentoServidor& equipamento, const std::string& numSerie,
                           const std::function<std::uint16_t(int n)>& lerConfiguracao, LeituraFrota& leitura,
                           FonteEnderecosLocais enderecosLocais = EnderecosIPLocais);

}  // namespace zeda
