// option get, set and list, and mode get and set.

#include <algorithm>
#include <cctype>
#include <iostream>

#include "cli/Commands.h"
#include "cli/Language.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "protocol/RegistrosComando.h"
#include "support/Format.h"

namespace zeda::cli {
namespace {

// Reads and writes a device's named options and its operating mode. For a single option, the typed
// name is first looked up in the list the device itself gives, and only then is the value read or
// written; listing walks that same list. readFlags turns --stored into the flag passed with each
// read, and has to run before unknown options are rejected. The mode commands do not use the name
// list: they translate between words and the numbers 0 to 3 through ModeName.
std::uint16_t readFlags(std::vector<std::string>& args)
{
    return TakeSwitch(args, "--stored") ? OPCAO_VALOR_GRAVADO : OPCAO_VALOR_EFETIVO;
}

// The names of the device's options; they come separated by 0 bytes, the
// first empty name ending them.
std::vector<std::string> optionNames(TConectorVTR1& c)
{
    // The list comes through the same call as a value, with "#" in place of a name and its own
    // flag.
    const std::string names = c.LerOpcao("#", OPCAO_LISTAR_NOMES);
    std::vector<std::string> out;
    std::size_t pos = 0;
    // For the bytes A B 0 C 0 0 the loop takes "AB" from 0 to 2, then "C" at 3, and stops at the
    // empty name at 5.
    while (pos < names.size()) {
        std::size_t end = names.find('\0', pos);
        // A last name without its 0 byte runs to the end of the text; pos then passes the size and
        // ends the loop.
        if (end == std::string::npos) end = names.size();
        const std::string name = names.substr(pos, end - pos);
        if (name.empty()) break;
        out.push_back(name);
        pos = end + 1;
    }
    return out;
}

// Devices match names without regard to case or trailing blanks.
std::string comparable(std::string name)
{
    // Only blanks at the end go, so "Volume  " becomes "volume" while a leading blank still counts
    // as a difference.
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    // The lambda takes unsigned char because tolower is undefined for negative values.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return name;
}

// A name the device does not list is refused before it is read or written.
void checkOptionName(TConectorVTR1& c, const DeviceAddress& addr, const std::string& name)
{
    // Costs one extra request to the device for each option read or written by name.
    const std::vector<std::string> names = optionNames(c);
    const bool listed = std::any_of(names.begin(), names.end(),
                                    [&](const std::string& n) { return comparable(n) == comparable(name); });
    if (listed) return;
    // The names are joined in their comparable form, so the message shows them in lower case
    // whatever the device's spelling.
    std::string all;
    for (const auto& n : names)
        all += (all.empty() ? "" : ", ") + comparable(n);
    throw UsageError(Format(Tr("%s: o equipamento não tem a opção \"%s\" (as suas: %s)",
                               "%s: the device has no option \"%s\" (its options: %s)"),
                            {AddressText(addr), name, all}));
}

int runOptionGet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const std::uint16_t flags = readFlags(args);
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: option get ADDR NAME [--stored]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    auto c = Connect(opts, addr);
    checkOptionName(*c, addr, args[1]);
    // The name goes out as typed, not in the listed spelling, which relies on the device's own
    // loose matching.
    const std::string value = c->LerOpcao(args[1], flags);
    WriteRecords(std::cout, opts.format, {{TextField("name", "Opção", args[1]), TextField("value", "Valor", value)}});
    return 0;
}

int runOptionSet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    // Unknown options are not rejected in this command, so a VALUE that looks like an option is
    // taken as the value. An unknown switch added to the three arguments makes a fourth and fails
    // the count below.
    const bool permanent = TakeSwitch(args, "--permanent");
    if (args.size() != 3) throw UsageError("usage: option set ADDR NAME VALUE [--permanent]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    auto c = Connect(opts, addr);
    checkOptionName(*c, addr, args[1]);
    // The answer is a result code and not an exception, so each case has to be turned into an exit
    // code here; only OPCAO_ACEITA gives 0.
    const std::uint16_t result = c->GravarOpcao(args[1], args[2], permanent ? FLAG_PERMANENTE : FLAG_ATE_REINICIAR);
    switch (result) {
    case OPCAO_ACEITA:
        std::cout << Tr("valor aceito", "value accepted") << "\n";
        return 0;
    case OPCAO_VALOR_PADRAO:
        // The device kept its default instead of the value: not done.
        std::cerr << AddressText(addr) << ": "
                  << Format(Tr("valor usa default: o equipamento não aceitou \"%s\" para %s e usa o valor padrão",
                               "value uses default: the device did not accept \"%s\" for %s and uses its default"),
                            {args[2], args[1]})
                  << "\n";
        return 1;
    // Still handled although the name was found in the list, as the device's answer to the write
    // has the last word.
    case OPCAO_DESCONHECIDA:
        std::cerr << AddressText(addr) << ": " << Tr("opção desconhecida", "unknown option") << " \"" << args[1]
                  << "\"\n";
        return 1;
    // Any other code is shown as a number and counts as a failure, so a new answer cannot pass for
    // success.
    default:
        std::cerr << AddressText(addr) << ": "
                  << Format(Tr("resposta inesperada %d", "unexpected answer %d"), {static_cast<int>(result)}) << "\n";
        return 1;
    }
}

int runOptionList(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const std::uint16_t flags = readFlags(args);
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: option list ADDR [--stored]");
    auto c = Connect(opts, ParseDeviceAddress(args[0]));
    // Filled completely before anything is printed: one request for the names, then one for each
    // value. If a read throws halfway, no partial list appears.
    std::vector<Record> records;
    for (const std::string& name : optionNames(*c))
        records.push_back({TextField("name", "Opção", name), TextField("value", "Valor", c->LerOpcao(name, flags))});
    WriteRecords(std::cout, opts.format, records);
    return 0;
}

int runModeGet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: mode get ADDR");
    // The temporary connector lives until the end of the statement, long enough for the mode to be
    // read.
    std::cout << ModeName(Connect(opts, ParseDeviceAddress(args[0]))->ModoOperacao()) << "\n";
    return 0;
}

int runModeSet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: mode set ADDR online|offline|2|3");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    // Stays -1 when no name matches; 0 cannot serve as the mark because it is a valid mode.
    int index = -1;
    for (int i = 0; i <= 3; ++i) {
        // The word must match exactly, so unlike option names "Online" is refused if ModeName
        // gives "online".
        if (args[1] == ModeName(i)) index = i;
    }
    if (index < 0) {
        throw UsageError(Tr("modo inválido \"", "invalid mode \"") + args[1] +
                         Tr("\" (esperado online, offline, 2 ou 3)", "\" (expected online, offline, 2 or 3)"));
    }
    auto c = Connect(opts, addr);
    c->MudarModo(index);
    // The mode is read back, so the line printed is what the device reports and not what was asked
    // for.
    const int now = c->ModoOperacao();
    std::cout << ModeName(now) << "\n";
    // The device may take longer than the wait; that is no error.
    if (now != index) {
        // Goes to the error stream, so standard output carries the mode alone. The last piece is
        // empty in Portuguese because "ainda" already stands earlier in the sentence.
        std::cerr << "zeda-cli: " << Tr("o equipamento ainda não chegou ao modo ", "the device has not reached mode ")
                  << ModeName(index) << Tr("", " yet") << "\n";
    }
    return 0;
}

}  // namespace

// Each usage text appears here and again in the UsageError of its handler; change both together.
void RegisterOptionCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"option get", "option get ADDR NAME [--stored]",
                   Tr("lê uma opção pelo nome: o valor em vigor, ou com --stored o gravado",
                      "read a named option: its effective value, or with --stored the stored one"),
                   runOptionGet});
    out.push_back({"option set", "option set ADDR NAME VALUE [--permanent]",
                   Tr("altera uma opção até o equipamento reiniciar, ou permanentemente",
                      "change a named option until the device restarts, or permanently"),
                   runOptionSet});
    out.push_back({"option list", "option list ADDR [--stored]",
                   Tr("todas as opções com seus valores", "every named option with its value"), runOptionList});
    out.push_back({"mode get", "mode get ADDR",
                   Tr("o modo de operação: online, offline, 2 ou 3", "the operating mode: online, offline, 2 or 3"),
                   runModeGet});
    // The words listed here have to agree with what ModeName gives for 0 to 3, since runModeSet
    // accepts nothing else.
    out.push_back({"mode set", "mode set ADDR online|offline|2|3",
                   Tr("altera o modo de operação", "change the operating mode"), runModeSet});
}

}  // namespace zeda::cli
