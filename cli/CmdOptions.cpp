// option get, set and list, and mode get and set.

#include <iostream>

#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "protocol/RegistrosComando.h"

namespace zeda::cli {
namespace {

std::uint16_t readFlags(std::vector<std::string>& args)
{
    return TakeSwitch(args, "--stored") ? OPCAO_VALOR_GRAVADO : OPCAO_VALOR_EFETIVO;
}

int runOptionGet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const std::uint16_t flags = readFlags(args);
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: option get ADDR NAME [--stored]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const std::string value = Connect(opts, addr)->LerOpcao(args[1], flags);
    WriteRecords(std::cout, opts.format, {{TextField("name", "Opção", args[1]), TextField("value", "Valor", value)}});
    return 0;
}

int runOptionSet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const bool permanent = TakeSwitch(args, "--permanent");
    if (args.size() != 3) throw UsageError("usage: option set ADDR NAME VALUE [--permanent]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const std::uint16_t result =
        Connect(opts, addr)->GravarOpcao(args[1], args[2], permanent ? FLAG_PERMANENTE : FLAG_ATE_REINICIAR);
    switch (result) {
    case OPCAO_ACEITA:
        std::cout << "valor aceito\n";
        return 0;
    case OPCAO_VALOR_PADRAO:
        std::cout << "valor usa default\n";
        return 0;
    case OPCAO_DESCONHECIDA:
        std::cerr << "opção desconhecida\n";
        return 1;
    default:
        std::cout << result << "\n";
        return 0;
    }
}

int runOptionList(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const std::uint16_t flags = readFlags(args);
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: option list ADDR [--stored]");
    auto c = Connect(opts, ParseDeviceAddress(args[0]));
    // The names come separated by 0 bytes; the first empty name ends them.
    const std::string names = c->LerOpcao("#", OPCAO_LISTAR_NOMES);
    std::vector<Record> records;
    std::size_t pos = 0;
    while (pos < names.size()) {
        std::size_t end = names.find('\0', pos);
        if (end == std::string::npos) end = names.size();
        const std::string name = names.substr(pos, end - pos);
        if (name.empty()) break;
        records.push_back({TextField("name", "Opção", name), TextField("value", "Valor", c->LerOpcao(name, flags))});
        pos = end + 1;
    }
    WriteRecords(std::cout, opts.format, records);
    return 0;
}

int runModeGet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: mode get ADDR");
    std::cout << ModeName(Connect(opts, ParseDeviceAddress(args[0]))->ModoOperacao()) << "\n";
    return 0;
}

int runModeSet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: mode set ADDR online|offline|2|3");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    int index = -1;
    for (int i = 0; i <= 3; ++i) {
        if (args[1] == ModeName(i)) index = i;
    }
    if (index < 0) throw UsageError("invalid mode \"" + args[1] + "\" (expected online, offline, 2 or 3)");
    auto c = Connect(opts, addr);
    c->MudarModo(index);
    const int now = c->ModoOperacao();
    std::cout << ModeName(now) << "\n";
    // The device may take longer than the wait; that is no error.
    if (now != index) std::cerr << "zeda-cli: the device has not reached mode " << ModeName(index) << " yet\n";
    return 0;
}

}  // namespace

void RegisterOptionCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"option get", "option get ADDR NAME [--stored]",
                   "read a named option: its effective value, or with --stored the stored one", runOptionGet});
    out.push_back({"option set", "option set ADDR NAME VALUE [--permanent]",
                   "change a named option until the device restarts, or permanently", runOptionSet});
    out.push_back({"option list", "option list ADDR [--stored]", "every named option with its value", runOptionList});
    out.push_back({"mode get", "mode get ADDR", "the operating mode: online, offline, 2 or 3", runModeGet});
    out.push_back({"mode set", "mode set ADDR online|offline|2|3", "change the operating mode", runModeSet});
}

}  // namespace zeda::cli
