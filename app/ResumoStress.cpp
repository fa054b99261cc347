/*
 * Turns the stress test's counters and times into display values: a rate, whole percentages, and
 * texts for the start and the elapsed time. The functions keep no state, and the caller passes in
 * the current time and the words that depend on the language.
 */
#include "app/ResumoStress.h"

#include <chrono>
#include <cstdio>

#include "support/Format.h"

namespace zeda {

namespace {

int percentual(std::uint32_t parte, std::uint32_t total)
{
    // Widened to 64 bits because parte * 100 overflows 32 bits above 42949672. The division
    // truncates, so 2 of 3 gives 66, and total must not be zero.
    return static_cast<int>(static_cast<std::uint64_t>(parte) * 100 / total);
}

}  // namespace

ResumoStress ResumirStress(const ContagemStress& c, double segundos)
{
    ResumoStress r;
    double taxa = 0;
    if (c.Total > 0) {
        // A refresh in the very first instant must not divide by zero.
        taxa = segundos > 0 ? c.Total / segundos : 0;
        r.PctOK = percentual(c.OK, c.Total);
        r.PctErros = percentual(c.Erros, c.Total);
        r.PctRetransmitidos = percentual(c.Retransmitidos, c.Total);
    }
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.2f", taxa);
    r.Taxa = texto;
    return r;
}

std::string TextoInicioStress(const DataHora& inicio, const DataHora& agora, const std::string& ontem)
{
    using namespace std::chrono;
    const auto diaInicio = sys_days(inicio.data());
    const auto hoje = sys_days(agora.data());
    if (diaInicio == hoje) return FormatarPadraoDataHora("hh:nn:ss", inicio);
    // Compares calendar days, not 24 hours: a start at 23:59 counts as the day before at 00:01.
    if (diaInicio + days(1) == hoje) return ontem + FormatarPadraoDataHora("hh:nn:ss", inicio);
    return FormatarPadraoDataHora("yyyy-mm-dd hh:nn:ss", inicio);
}

std::string TextoDecorridoStress(std::int64_t segundos, const std::string& inicio, const std::string& desde)
{
    // desde becomes part of the format, so its %s consumes the fourth argument, inicio. 3725
    // seconds start the text with "1h 2m 5s".
    return Format("%dh %dm %ds " + desde,
                  {static_cast<long long>(segundos / 3600), static_cast<long long>((segundos % 3600) / 60),
                   static_cast<long long>(segundos % 60), inicio});
}

}  // namespace zeda
