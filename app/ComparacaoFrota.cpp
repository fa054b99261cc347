/*
 * Reads the same numbered configurations from several devices and lines them up for comparison.
 * LerConfiguracoesFrota fills one reading per device; CompararFrota turns the readings into one
 * row per configuration, and TextoCsvComparacao prints those rows. Device order is that of the
 * input vector throughout, so a column position identifies the device.
 */
#include "app/ComparacaoFrota.h"

#include "app/CatalogoConfiguracao.h"
#include "support/Texto.h"

#include <algorithm>
#include <exception>

namespace zeda {

std::vector<LinhaComparacao> CompararFrota(const std::vector<LeituraFrota>& leituras)
{
    std::vector<LinhaComparacao> linhas;
    for (int n = 1; n <= NUM_CONFIGURACOES_FROTA; ++n) {
        LinhaComparacao linha;
        linha.Numero = n;
        linha.Nome = NomeConfiguracao(n);
        for (const LeituraFrota& l : leituras)
            linha.Valores.push_back(l.Valores[static_cast<std::size_t>(n - 1)]);
        // The reference is the first value present, not necessarily the first device's. With
        // readings (none, 5, 5, 7) it is 5, only the last cell is flagged, and Diferem becomes
        // true. With no value read it is end(), which the loop tests before dereferencing.
        const auto referencia = std::find_if(linha.Valores.begin(), linha.Valores.end(),
                                             [](const std::optional<std::uint16_t>& v) { return v.has_value(); });
        for (const auto& v : linha.Valores) {
            const bool difere = v && referencia != linha.Valores.end() && *v != **referencia;
            linha.DifereDaReferencia.push_back(difere);
            linha.Diferem = linha.Diferem || difere;
        }
        linhas.push_back(std::move(linha));
    }
    return linhas;
}

std::string TextoCsvComparacao(const std::vector<LeituraFrota>& leituras)
{
    std::string texto = "config,name";
    for (const LeituraFrota& l : leituras)
        texto += "," + CelulaCsv(l.Rotulo);
    texto += "\n";
    for (const LinhaComparacao& linha : CompararFrota(leituras)) {
        texto += std::to_string(linha.Numero) + "," + CelulaCsv(linha.Nome);
        // An unread value gives an empty cell, while a value of zero prints "0", so the two stay
        // distinct.
        for (const auto& v : linha.Valores)
            texto += "," + (v ? std::to_string(*v) : std::string());
        texto += "\n";
    }
    return texto;
}

void LerConfiguracoesFrota(IEquipamentoServidor& equipamento, const std::string& numSerie,
                           const std::function<std::uint16_t(int n)>& lerConfiguracao, LeituraFrota& leitura,
                           FonteEnderecosLocais enderecosLocais)
{
    // Clears what an earlier reading left, since the same object may be reused. If a later read
    // throws, the values stored before it remain next to the error.
    leitura.Valores = {};
    leitura.Erro.clear();
    try {
        TTomadaServidor tomada(equipamento, numSerie, std::move(enderecosLocais));
        tomada.Executar([&] {
            for (int n = 1; n <= NUM_CONFIGURACOES_FROTA; ++n)
                leitura.Valores[static_cast<std::size_t>(n - 1)] = lerConfiguracao(n);
        });
    } catch (const std::exception& e) {
        leitura.Erro = e.what();
        // A message that says nothing would leave the failure unseen.
        if (leitura.Erro.empty()) leitura.Erro = "?";
    }
}

}  // namespace zeda
