/*
 * Splits an instant into local calendar fields and writes such fields as text by a pattern.
 * DataHoraLocal fills the fields from the clock or a given instant. FormatarPadraoDataHora walks
 * the pattern from left to right, turning runs of a pattern letter, in either case, into numbers
 * and copying other text.
 */
#include "support/DataHora.h"

#include <cctype>
#include <ctime>

namespace zeda {
namespace {

// Pads to width digits but never cuts, and the sign is not counted: with width 2, 5 gives "05", -5
// gives "-05" and 123 gives "123".
void appendNumber(std::string& out, int value, int width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

std::size_t runLength(std::string_view text, std::size_t from, char lower)
{
    std::size_t end = from;
    while (end < text.size() && std::tolower(static_cast<unsigned char>(text[end])) == lower)
        ++end;
    return end - from;
}

}  // namespace

std::chrono::year_month_day DataHora::data() const
{
    return std::chrono::year_month_day{std::chrono::year{ano}, std::chrono::month{static_cast<unsigned>(mes)},
                                       std::chrono::day{static_cast<unsigned>(dia)}};
}

DataHora DataHoraLocal()
{
    return DataHoraLocal(std::chrono::system_clock::now());
}

DataHora DataHoraLocal(std::chrono::system_clock::time_point instante)
{
    // floor goes toward the past even before 1970, which keeps the milliseconds within 0 to 999:
    // 250 ms before the epoch is second -1 plus 750 ms.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(instante);
    const std::time_t t = std::chrono::system_clock::to_time_t(seconds);
    std::tm parts{};
    localtime_r(&t, &parts);
    DataHora result;
    result.ano = parts.tm_year + 1900;
    result.mes = parts.tm_mon + 1;
    result.dia = parts.tm_mday;
    result.hora = parts.tm_hour;
    result.minuto = parts.tm_min;
    result.segundo = parts.tm_sec;
    result.milissegundo =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(instante - seconds).count());
    return result;
}

std::string FormatarPadraoDataHora(std::string_view formato, const DataHora& valor)
{
    std::string out;
    // "m" means minutes when the previous pattern letter was an hour.
    bool afterHour = false;
    std::size_t i = 0;
    while (i < formato.size()) {
        const char c = formato[i];
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '\'' || c == '"') {
            // Quoted text is copied without its quotes, and an unclosed quote runs to the end.
            // afterHour is left alone, so "hh'h'mm" still gives minutes.
            const std::size_t close = formato.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? formato.size() : close;
            out.append(formato.substr(i + 1, end - i - 1));
            i = end == formato.size() ? end : end + 1;
            continue;
        }
        const std::size_t run = runLength(formato, i, lower);
        std::size_t used = run;
        switch (lower) {
        case 'y':
            // The whole run is used up whatever its length: for 2005, "yy" gives "05" and "yyyy"
            // gives "2005".
            if (run >= 3) {
                appendNumber(out, valor.ano, 4);
            } else {
                appendNumber(out, valor.ano % 100, 2);
            }
            break;
        case 'm':
            used = run > 2 ? 2 : run;
            appendNumber(out, afterHour ? valor.minuto : valor.mes, static_cast<int>(used));
            break;
        case 'd':
        case 'h':
        case 'n':
        case 's': {
            used = run > 2 ? 2 : run;
            const int value = lower == 'd'   ? valor.dia
                              : lower == 'h' ? valor.hora
                              : lower == 'n' ? valor.minuto
                                             : valor.segundo;
            appendNumber(out, value, static_cast<int>(used));
            break;
        }
        case 'z':
            used = run >= 3 ? 3 : 1;
            appendNumber(out, valor.milissegundo, used == 3 ? 3 : 1);
            break;
        default:
            out += c;
            i += 1;
            // Skips the update of afterHour, so the ":" in "hh:mm" does not turn the minutes into
            // a month.
            continue;
        }
        afterHour = lower == 'h';
        i += used;
    }
    return out;
}

}  // namespace zeda
