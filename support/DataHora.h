#pragma once

// A local calendar date and time of day, broken down, and the pattern
// formatter used for log time stamps and date texts.
//
// Plain values and pure functions: any thread.

#include <chrono>
#include <string>
#include <string_view>

namespace zeda {

struct DataHora {
    int ano = 0;
    int mes = 0;
    int dia = 0;
    int hora = 0;
    int minuto = 0;
    int segundo = 0;
    int milissegundo = 0;

    // The default-constructed value stands for "no date".
    bool zero() const { return *this == DataHora{}; }
    std::chrono::year_month_day data() const;

    bool operator==(const DataHora&) const = default;
};

// The current local date and time.
DataHora DataHoraLocal();
DataHora DataHoraLocal(std::chrono::system_clock::time_point instante);

// Formats with the pattern letters yyyy/yy (year), mm/m (month, or minutes
// right after an hour letter), dd/d, hh/h, nn/n (minutes), ss/s, zzz/z
// (milliseconds); two letters pad to two digits. Letters are case-insensitive.
// Text between single or double quotes is copied without its quotes, and
// every other character is copied as is.
std::string FormatarPadraoDataHora(std::string_view formato, const DataHora& valor);

}  // namespace zeda
