// clock get and set, message and clear-messages.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>

#include "cli/Commands.h"
#include "cli/Language.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "protocol/RegistrosComando.h"
#include "support/Texto.h"

namespace zeda::cli {
namespace {

// "YYYY-MM-DD HH:MM:SS" (or with "T" between date and time), none when the
// text does not have that shape. A date of that shape that does not exist, or
// a year the devices cannot hold, is a usage error.
std::optional<DataHora> parseDateTime(const std::string& text)
{
    DataHora d;
    char sep = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &d.ano, &d.mes, &d.dia, &sep, &d.hora, &d.minuto,
                    &d.segundo, &used) != 7 ||
        static_cast<std::size_t>(used) != text.size() || (sep != ' ' && sep != 'T')) {
        return std::nullopt;
    }
    if (!d.data().ok() || d.hora > 23 || d.minuto > 59 || d.segundo > 59 || d.hora < 0 || d.minuto < 0 ||
        d.segundo < 0) {
        throw UsageError(Tr("data e hora inválidas: \"", "invalid date and time: \"") + text + "\"");
    }
    if (d.ano < 2000 || d.ano > 2099) {
        throw UsageError(
            Tr("os equipamentos guardam os anos 2000 a 2099: \"", "the devices keep years 2000 to 2099: \"") + text +
            "\"");
    }
    return d;
}

std::string clockText(const DataHora& d)
{
    return d.zero() ? Translated("ZERADO") : FormatarDataHora(d);
}

int runClockGet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: clock get ADDR");
    auto c = Connect(opts, ParseDeviceAddress(args[0]));
    const DataHora d = c->LerRelogio();
    WriteRecords(std::cout, opts.format, {{TextField("clock", "Relógio", clockText(d))}});
    return 0;
}

int runClockSet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    // The date and time come last, as one argument or as two.
    std::optional<DataHora> when;
    if (args.size() >= 3) when = parseDateTime(args[args.size() - 2] + " " + args.back());
    if (when) {
        args.resize(args.size() - 2);
    } else if (!args.empty() && (when = parseDateTime(args.back()))) {
        args.pop_back();
    }
    if (args.empty()) throw UsageError("usage: clock set ADDR... [YYYY-MM-DD HH:MM:SS]");
    const std::vector<DeviceAddress> addrs = ParseDeviceAddresses(args);
    return ForEachDevice(opts, addrs, [&](TConectorVTR1& c, const DeviceAddress& addr) {
        // "Now" is taken for each device as it is set.
        c.AjustarRelogio(when ? *when : DataHoraLocal());
        std::cout << AddressText(addr) << ": " << clockText(c.LerRelogio()) << "\n";
    }, true);
}

int runMessage(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const auto col = TakeOption(args, "--col");
    const auto line = TakeOption(args, "--line");
    const auto time = TakeOption(args, "--time");
    if (args.size() != 2) throw UsageError("usage: message ADDR TEXT [--col C] [--line L] [--time T]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const int c = col ? ParseNumber(*col, "column", 0, 255) : 1;
    const int l = line ? ParseNumber(*line, "line", 0, 255) : 1;
    const int t = time ? ParseNumber(*time, "time", 0, 65535) : MENSAGEM_SEM_LIMITE;
    auto conector = Connect(opts, addr);
    conector->MostrarMensagem(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(l), static_cast<std::uint16_t>(t),
                              args[1]);
    return 0;
}

int runClearMessages(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: clear-messages ADDR");
    Connect(opts, ParseDeviceAddress(args[0]))->LimparMensagens();
    return 0;
}

}  // namespace

void RegisterDisplayCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"clock get", "clock get ADDR",
                   Tr("lê o relógio do equipamento (\"ZERADO\" quando não está acertado)",
                      "read the device's clock (\"NOT SET\" when it is not set)"),
                   runClockGet});
    out.push_back({"clock set", "clock set ADDR... [YYYY-MM-DD HH:MM:SS]",
                   Tr("acerta o relógio dos equipamentos com a data e hora dadas, ou com as deste computador",
                      "set the devices' clocks to the date and time given, or to this computer's"),
                   runClockSet});
    out.push_back({"message", "message ADDR TEXT [--col C] [--line L] [--time T]",
                   Tr("mostra TEXT no display na coluna C e linha L (padrão 1, 1) pelo tempo T (padrão: até ser "
                      "limpo)",
                      "show TEXT on the display at column C and line L (default 1, 1) for time T (default: until "
                      "cleared)"),
                   runMessage});
    out.push_back({"clear-messages", "clear-messages ADDR",
                   Tr("limpa as mensagens do display", "clear the display's messages"), runClearMessages});
}

}  // namespace zeda::cli
