// pin set, get and send; keypad (the remote keypad); table (replaces one of
// the device's internal tables with a binary file).

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#include "app/MensagensEquipamento.h"
#include "cli/Commands.h"
#include "cli/Language.h"
#include "cli/Output.h"
#include "cli/Session.h"

namespace zeda::cli {
namespace {

// The device needs this long to take a key before its screen is asked for.
constexpr auto KEY_PAUSE = std::chrono::milliseconds(100);

// Used by both pin set and pin get, so the two accept the same kinds. The meaning of 0 to 3 is
// spelled out in the help text of pin set, which must change along with this range.
std::uint16_t pinKind(const std::string& text)
{
    return static_cast<std::uint16_t>(ParseNumber(text, "PIN kind", 0, 3));
}

// Throws before a connection is opened, because the callers run it ahead of Connect. A PIN of 31
// bytes passes and one of 32 is refused; the contents are not looked at.
void checkPin(const std::string& pin)
{
    if (pin.size() > 31) throw UsageError(Tr("PIN com mais de 31 caracteres", "PIN longer than 31 characters"));
}

// Address, kind and length are checked in that order, and only then is the device contacted.
// Success is silent: the exit code 0 is the only sign.
int runPinSet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 3) throw UsageError("usage: pin set ADDR KIND PIN");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const std::uint16_t kind = pinKind(args[1]);
    checkPin(args[2]);
    Connect(opts, addr)->ProgramarPin(kind, args[2]);
    return 0;
}

int runPinGet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: pin get ADDR KIND");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const std::uint16_t kind = pinKind(args[1]);
    // The PIN stays text from here to the output, so leading zeros survive: 0042 is not shown as
    // 42.
    const std::string pin = Connect(opts, addr)->LerPin(kind);
    WriteRecords(std::cout, opts.format, {{NumberField("kind", "Tipo", kind), TextField("pin", "PIN", pin)}});
    return 0;
}

// Takes no kind, unlike pin set and pin get, since the PIN is handed over as if typed and not
// stored under a kind. The length limit is the same as for pin set.
int runPinSend(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: pin send ADDR PIN");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    checkPin(args[1]);
    Connect(opts, addr)->EnviarPin(args[1]);
    return 0;
}

// Works in two passes: the first turns the text into key codes without a connection, the second
// presses them. An invalid key at the end of the text thus leaves the device untouched instead of
// half way through a sequence.
int runKeypad(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    // The size is tested first, so args[1] is read only when it exists. Empty KEYS are refused
    // because there would be nothing to press.
    if (args.size() != 2 || args[1].empty()) throw UsageError("usage: keypad ADDR KEYS");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    // Every key is checked before the first one is pressed.
    std::vector<int> codes;
    for (const char key : args[1]) {
        const int code = CodigoTecla(key);
        // A negative result is how CodigoTecla reports a character that has no key, so zero counts
        // as a valid code.
        if (code < 0) {
            throw UsageError(Tr("tecla inválida: \"", "invalid key: \"") + std::string(1, key) +
                             Tr("\" (use 0-9 < > ^ v * #)", "\" (use 0-9 < > ^ v * #)"));
        }
        codes.push_back(code);
    }
    // One connection serves the whole sequence, and it is opened only once every code is known.
    auto c = Connect(opts, addr);
    for (const int code : codes) {
        // The order matters: press, wait, then ask for the screen, so that the refresh comes after
        // the device has taken the key. The pauses add up, so "12#" takes at least 300 ms.
        EnviarTecla(*c, code);
        std::this_thread::sleep_for(KEY_PAUSE);
        AtualizarTecladoRemoto(*c);
    }
    return 0;
}

// The file is loaded into memory before Connect, so a missing file or a directory ends in a
// UsageError without touching the device.
int runTable(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 3) throw UsageError("usage: table ADDR N FILE");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const auto table = static_cast<std::uint16_t>(ParseNumber(args[1], "table number", 0, 65535));
    std::ifstream in(args[2], std::ios::binary);
    std::error_code ec;
    // Needed besides the stream test because on Linux a directory can be opened as a stream. With
    // ec the call returns false instead of throwing, so a path that does not exist gets the same
    // message as one that cannot be opened.
    const bool regular = std::filesystem::is_regular_file(args[2], ec);
    if (!in || !regular) throw UsageError(Tr("não é possível ler \"", "cannot read \"") + args[2] + "\"");
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration. These iterators copy raw bytes, so whitespace and line ends in the binary file
    // are kept.
    const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw UsageError(Tr("não é possível ler \"", "cannot read \"") + args[2] + "\"");
    // The span only points into data, which lives until the end of the function and so outlasts
    // the call.
    Connect(opts, addr)->AlterarTabela(table, ByteSpan(data.data(), data.size()));
    std::cout << AddressText(addr) << ": " << Tr("tabela ", "table ") << table << " <- " << args[2] << " ("
              << data.size() << " bytes)\n";
    return 0;
}

}  // namespace

// The order of the braces is name, usage, help, handler. The kinds listed for pin set and the keys
// listed for keypad repeat what pinKind and the key check accept, so they have to be changed
// together.
void RegisterPanelCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"pin set", "pin set ADDR KIND PIN",
                   Tr("programa o PIN do tipo KIND (0 entrar modo online, 1 entrar modo offline, 2 timeout de "
                      "notificação, 3 formato para teclado)",
                      "program the PIN of kind KIND (0 enter on-line mode, 1 enter off-line mode, 2 notification "
                      "time-out, 3 keypad format)"),
                   runPinSet});
    out.push_back(
        {"pin get", "pin get ADDR KIND", Tr("lê o PIN do tipo KIND", "read the PIN of kind KIND"), runPinGet});
    out.push_back({"pin send", "pin send ADDR PIN",
                   Tr("envia PIN ao equipamento como se fosse digitado no teclado",
                      "send PIN to the device as if typed on its keypad"),
                   runPinSend});
    out.push_back({"keypad", "keypad ADDR KEYS",
                   Tr("tecla KEYS no teclado remoto (0-9, < > ^ v, * cancela, # entra), uma a uma",
                      "press KEYS on the remote keypad (0-9, < > ^ v, * cancel, # enter), one by one"),
                   runKeypad});
    out.push_back({"table", "table ADDR N FILE",
                   Tr("substitui a tabela interna N do equipamento pelo arquivo binário FILE (experimental)",
                      "replace the device's internal table N with the binary file FILE (experimental)"),
                   runTable});
}

}  // namespace zeda::cli
