#pragma once

// The texts of the stress test's display: command rate, percentages, the
// elapsed time and when the run started. Shared by the tests window and the
// command line.
//
// Pure functions: any thread.

#include <cstdint>
#include <string>

#include "app/TesteStress.h"
#include "support/DataHora.h"

namespace zeda {

struct ResumoStress {
    std::string Taxa;  // commands per second, "%.2f"
    int PctOK = 0;     // integer percentages of the total; 0 while it is 0
    int PctErros = 0;
    int PctRetransmitidos = 0;
};

// `segundos`: time since the start.
ResumoStress ResumirStress(const ContagemStress& c, double segundos);

// "hh:nn:ss" when the start was today, "ontem hh:nn:ss" the day before,
// otherwise "yyyy-mm-dd hh:nn:ss". `ontem`: the word in the window's
// language.
std::string TextoInicioStress(const DataHora& inicio, const DataHora& agora, const std::string& ontem = "ontem ");

// "Xh Ym Zs (desde START)" for `segundos` (already rounded); `desde` is the
// part after the seconds, with %s for the start, in the window's language.
std::string TextoDecorridoStress(std::int64_t segundos, const std::string& inicio,
                                 const std::string& desde = "(desde %s)");

}  // namespace zeda
