// clock get and set, message and clear-messages, and the display commands:
// input field, message colours, active display, calibration, stored images
// and display reset, each refused on a device without it.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string_view>

#include "app/MensagensEquipamento.h"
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
    // The widths are maxima, so "2024-5-6 7:8:9" matches as well as the padded form. The seven
    // conversions are the six numbers and the separator; %n is not counted in the result but
    // stores how many characters were read. Comparing that with the text's length turns away
    // trailing text: "2024-05-06 07:08:09x" reads 19 of 20 characters and is no date.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &d.ano, &d.mes, &d.dia, &sep, &d.hora, &d.minuto,
                    &d.segundo, &used) != 7 ||
        static_cast<std::size_t>(used) != text.size() || (sep != ' ' && sep != 'T')) {
        // None is not an error here: clock set tries its last arguments as a date and, on none,
        // keeps them as device addresses.
        return std::nullopt;
    }
    // The lower bounds are needed because %2d accepts a sign: "10:-5:00" gets through the scan
    // with minute -5. A second of 60 is refused too.
    if (!d.data().ok() || d.hora > 23 || d.minuto > 59 || d.segundo > 59 || d.hora < 0 || d.minuto < 0 ||
        d.segundo < 0) {
        throw UsageError(Tr("data e hora inválidas: \"", "invalid date and time: \"") + text + "\"");
    }
    // A year typed with two digits ends here: "24-05-06 07:08:09" scans as the year 24, which is a
    // real date but outside the range.
    if (d.ano < 2000 || d.ano > 2099) {
        throw UsageError(
            Tr("os equipamentos guardam os anos 2000 a 2099: \"", "the devices keep years 2000 to 2099: \"") + text +
            "\"");
    }
    return d;
}

// Text for a clock as read from a device. A zeroed clock has no date to format, so it is shown as
// a word instead.
std::string clockText(const DataHora& d)
{
    return d.zero() ? Translated("ZERADO") : FormatarDataHora(d);
}

int runClockGet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    // Leftover options are refused before the arguments are counted, so a mistyped option is
    // reported as such and not as a wrong number of arguments. The other handlers that make this
    // check keep the same order.
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: clock get ADDR");
    auto c = Connect(opts, ParseDeviceAddress(args[0]));
    const DataHora d = c->LerRelogio();
    WriteRecords(std::cout, opts.format, {{TextField("clock", "Relógio", clockText(d))}});
    return 0;
}

// Sets one or more devices. The address list has no fixed length, so the date is first looked for
// at the end of the arguments and removed; whatever remains is addresses. With no date, each
// device gets this computer's time.
int runClockSet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    // The date and time come last, as one argument or as two.
    std::optional<DataHora> when;
    // The two-argument form needs at least three arguments, an address and the two halves. For "A
    // B 2024-05-06T07:08:09" the joined text is "B 2024-05-06T07:08:09", which is no date, so the
    // one-argument form below gets its turn.
    if (args.size() >= 3) when = parseDateTime(args[args.size() - 2] + " " + args.back());
    if (when) {
        // Both halves go, the date and the time, so that neither is parsed as an address.
        args.resize(args.size() - 2);
    } else if (!args.empty() && (when = parseDateTime(args.back()))) {
        args.pop_back();
    }
    // Counted only after the date has been removed, so a date in one argument with no address gets
    // the usage text.
    if (args.empty()) throw UsageError("usage: clock set ADDR... [YYYY-MM-DD HH:MM:SS]");
    // The whole list is parsed before the first device is contacted.
    const std::vector<DeviceAddress> addrs = ParseDeviceAddresses(args);
    return ForEachDevice(opts, addrs, [&](TConectorVTR1& c, const DeviceAddress& addr) {
        // "Now" is taken for each device as it is set.
        c.AjustarRelogio(when ? *when : DataHoraLocal());
        // The clock is read again after being set, so the line printed shows what the device
        // reports and not merely what was sent.
        std::cout << AddressText(addr) << ": " << clockText(c.LerRelogio()) << "\n";
    }, true);
}

// Unlike its neighbours, this handler does not refuse arguments that look like options, so a TEXT
// such as "-5" can be shown. An unknown option next to a TEXT still fails, because it makes a
// third argument.
int runMessage(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const auto col = TakeOption(args, "--col");
    const auto line = TakeOption(args, "--line");
    const auto time = TakeOption(args, "--time");
    if (args.size() != 2) throw UsageError("usage: message ADDR TEXT [--col C] [--line L] [--time T]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    // These ranges are what make the narrowing casts in the call below lossless: column and line
    // must fit 8 bits and the time 16. Widen a range only together with the parameter it feeds.
    const int c = col ? ParseNumber(*col, "column", 0, 255) : 1;
    const int l = line ? ParseNumber(*line, "line", 0, 255) : 1;
    const int t = time ? ParseNumber(*time, "time", 0, 65535) : MENSAGEM_SEM_LIMITE;
    // Connecting comes after all parsing, so a bad number is reported without touching the device.
    auto conector = Connect(opts, addr);
    conector->MostrarMensagem(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(l), static_cast<std::uint16_t>(t),
                              args[1]);
    return 0;
}

int runClearMessages(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: clear-messages ADDR");
    // The connector is a temporary that lives until the end of this statement, long enough for the
    // call to finish.
    Connect(opts, ParseDeviceAddress(args[0]))->LimparMensagens();
    return 0;
}

// A started connector to a device that has `feature` (usage error otherwise,
// naming the device's model and version).
std::unique_ptr<TConectorVTR1> connectWith(const GlobalOptions& opts, const std::string& addrText,
                                           bool (*has)(int, std::string_view), const std::string& feature)
{
    auto c = Connect(opts, ParseDeviceAddress(addrText));
    // The model and version come from the device itself, so the connection has to be up before the
    // feature can be judged. The predicate gets a view of the version string, which therefore
    // stays in a local that outlives the call and also serves the message.
    const int model = c->ModeloEquipamento();
    const std::string version = c->Versao();
    if (!has(model, version)) {
        throw UsageError(Tr("o equipamento (modelo ", "the device (model ") + std::to_string(model) + ", " +
                         Tr("versão ", "version ") + version + Tr(") não tem ", ") has no ") + feature);
    }
    return c;
}

// The common gate of the colour, active display, calibration and stored image commands: each gets
// its connector here, so none sends its request to a device that fails the POS test.
std::unique_ptr<TConectorVTR1> connectPos(const GlobalOptions& opts, const std::string& addrText)
{
    return connectWith(opts, addrText, EquipamentoPOS, Tr("display POS", "POS display"));
}

// Builds a complete field and sends it. An option left out keeps the value CampoEdicao starts
// with; the device's current field is not read first, so giving only --line does not preserve a
// column set earlier.
int runFieldSet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    CampoEdicao f;
    if (const auto v = TakeOption(args, "--line")) f.Linha = ParseNumber(*v, "line", 0, 255);
    if (const auto v = TakeOption(args, "--col")) f.Coluna = ParseNumber(*v, "column", 0, 255);
    if (const auto v = TakeOption(args, "--size")) f.Tamanho = ParseNumber(*v, "size", 0, 255);
    if (const auto v = TakeOption(args, "--time1")) f.Tempo1 = ParseNumber(*v, "time 1", 0, 65535);
    if (const auto v = TakeOption(args, "--time2")) f.Tempo2 = ParseNumber(*v, "time 2", 0, 65535);
    if (const auto v = TakeOption(args, "--flags")) {
        // The "0x" is added here because the flags are typed as bare hexadecimal digits: "0680"
        // becomes "0x0680", which is 1664. Without it the same text would be read as decimal 680.
        // The upper limit keeps the cast to 16 bits lossless.
        f.Opcoes = static_cast<std::uint16_t>(ParseNumber("0x" + *v, "flags (hexadecimal)", 0, 0xFFFF));
    }
    if (const auto v = TakeOption(args, "--initial")) {
        // Exactly 16 passes; a longer value is refused rather than cut.
        if (v->size() > 16) {
            throw UsageError(Tr("valor inicial com mais de 16 caracteres", "initial value longer than 16 characters"));
        }
        f.ValorInicial = *v;
    }
    // Every option and switch of the command must be taken out before the check for unknown ones,
    // which would otherwise refuse it.
    const bool save = TakeSwitch(args, "--save-default");
    RejectUnknownOptions(args);
    if (args.size() != 1) {
        throw UsageError("usage: display field set ADDR [--line L] [--col C] [--size S] [--time1 T] [--time2 T] "
                         "[--flags HEX] [--initial TEXT] [--save-default]");
    }
    auto c = connectWith(opts, args[0], TemCampoEdicao, Tr("campo de edição", "input field"));
    DefinirCampo(*c, f, save);
    return 0;
}

int runFieldGet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const bool defaults = TakeSwitch(args, "--default");
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: display field get ADDR [--default]");
    auto c = connectWith(opts, args[0], TemCampoEdicao, Tr("campo de edição", "input field"));
    // The switch selects which field is read: the one in use, or the stored default that
    // --save-default writes.
    const CampoEdicao f = LerCampo(*c, defaults);
    WriteRecords(std::cout, opts.format,
                 {{NumberField("line", "Linha", f.Linha), NumberField("column", "Coluna", f.Coluna),
                   NumberField("size", "Tamanho", f.Tamanho), NumberField("time1", "Tempo 1", f.Tempo1),
                   HexField("flags", "Opções", f.Opcoes)}});
    return 0;
}

// "RRGGBB" (optionally after "#") as a window colour (red in the low byte).
std::uint32_t parseColour(const std::string& text)
{
    const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    // This check guards the conversion below. stoul by itself would accept a sign, leading blanks
    // or a "0x" prefix and stop quietly at the first bad character; six plain hexadecimal digits
    // always convert and fit 24 bits.
    if (digits.size() != 6 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        throw UsageError(Tr("cor inválida (RRGGBB): \"", "invalid colour (RRGGBB): \"") + text + "\"");
    }
    const auto rgb = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
    // Red and blue change places and green stays: "FF8000" is read as 0xFF8000 and returned as
    // 0x0080FF.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// The inverse of parseColour: 0x0080FF gives "#FF8000". Bits above the low 24 are ignored.
std::string colourText(std::uint32_t colour)
{
    // Exactly "#", six digits and the terminating zero. Each component is masked to one byte, so
    // %02X cannot write more than two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return text;
}

int runColoursGet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: display colours get ADDR");
    const CoresMensagem cores = LerCoresMensagem(*connectPos(opts, args[0]));
    WriteRecords(std::cout, opts.format,
                 {{TextField("text", "Texto", colourText(cores.Texto)),
                   TextField("background", "Fundo", colourText(cores.Fundo))}});
    return 0;
}

int runColoursSet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 3) throw UsageError("usage: display colours set ADDR TEXT_RRGGBB BACKGROUND_RRGGBB");
    // Both colours are parsed before connecting, so an invalid second one does not leave the first
    // already applied.
    const CoresMensagem cores{parseColour(args[1]), parseColour(args[2])};
    DefinirCoresMensagem(*connectPos(opts, args[0]), cores);
    return 0;
}

// The position in this table is the display number the protocol functions use. Reading turns a
// number into a name and setting searches for the name, so the order must follow the DISPLAY_
// constants.
const char* const kDisplayNames[] = {"none", "user", "customer", "both"};

int runActiveGet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: display active get ADDR");
    const int display = LerDisplayAtivo(*connectPos(opts, args[0]));
    WriteRecords(std::cout, opts.format, {{TextField("active", "Display ativo", kDisplayNames[display])}});
    return 0;
}

int runActiveSet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: display active set ADDR user|customer|both");
    // Zero doubles as "no match". That is also why "none", at index 0, can be reported by the get
    // command but not chosen here.
    int display = 0;
    for (int i = DISPLAY_USUARIO; i <= DISPLAY_AMBOS; ++i)
        if (args[1] == kDisplayNames[i]) display = i;
    if (display == 0) throw UsageError("usage: display active set ADDR user|customer|both");
    DefinirDisplayAtivo(*connectPos(opts, args[0]), display);
    return 0;
}

int runCalibrate(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: display calibrate ADDR");
    // Calibration is entered as an operating mode of the device, so it goes through the mode
    // change and has no request of its own.
    connectPos(opts, args[0])->AlterarModo(MODO_CALIBRACAO_DISPLAY);
    return 0;
}

// A stored image travels as an ordinary message: X and Y take the places of column and line, and
// TextoImagem turns the file name into the message text.
int runDisplayImage(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const auto x = TakeOption(args, "--x");
    const auto y = TakeOption(args, "--y");
    const auto time = TakeOption(args, "--time");
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: display image ADDR NAME [--x X] [--y Y] [--time T]");
    // Names of 1 to 31 characters pass; this is settled before the device is contacted.
    if (args[1].empty() || args[1].size() > 31) {
        throw UsageError(Tr("nome de arquivo vazio ou com mais de 31 caracteres",
                            "file name empty or longer than 31 characters"));
    }
    // The limit of 132 also keeps both coordinates within the 8 bits they are cast to.
    const int px = x ? ParseNumber(*x, "X", 0, 132) : 0;
    const int py = y ? ParseNumber(*y, "Y", 0, 132) : 0;
    const int t = time ? ParseNumber(*time, "time", 0, 65535) : MENSAGEM_SEM_LIMITE;
    connectPos(opts, args[0])
        ->MostrarMensagem(static_cast<std::uint8_t>(px), static_cast<std::uint8_t>(py), static_cast<std::uint16_t>(t),
                          TextoImagem(args[1]));
    return 0;
}

int runDisplayReset(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: display reset ADDR");
    auto c = Connect(opts, ParseDeviceAddress(args[0]));
    // The connector answers this question itself, so connectWith, which takes a test on model and
    // version, is not used here.
    if (!c->PodeResetDisplay()) {
        throw UsageError(Tr("o equipamento não reinicia o display", "the device cannot reset its display"));
    }
    c->ResetDisplay();
    return 0;
}

}  // namespace

// Appends this group's commands to the list; each entry holds the name, the usage line, the help
// text and the handler. The help texts go through Tr as the entries are built, so the language has
// to be settled before this call. The handlers carry their own copies of the usage lines, and a
// changed option must be edited in both places.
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
    // The defaults described here are set in runMessage: 1 and 1 for the position and
    // MENSAGEM_SEM_LIMITE for the time.
    out.push_back({"message", "message ADDR TEXT [--col C] [--line L] [--time T]",
                   Tr("mostra TEXT no display na coluna C e linha L (padrão 1, 1) pelo tempo T (padrão: até ser "
                      "limpo)",
                      "show TEXT on the display at column C and line L (default 1, 1) for time T (default: until "
                      "cleared)"),
                   runMessage});
    out.push_back({"clear-messages", "clear-messages ADDR",
                   Tr("limpa as mensagens do display", "clear the display's messages"), runClearMessages});
    // The default values in this text are written out by hand, while runFieldSet takes them from a
    // fresh CampoEdicao; the two have to change together.
    out.push_back({"display field set",
                   "display field set ADDR [--line L] [--col C] [--size S] [--time1 T] [--time2 T] [--flags HEX] "
                   "[--initial TEXT] [--save-default]",
                   Tr("define o campo de edição do display (padrão linha 5, coluna 1, tamanho 15, opções 0680); "
                      "--save-default grava também os padrões do equipamento",
                      "define the display's input field (default line 5, column 1, size 15, flags 0680); "
                      "--save-default also stores them as the device's defaults"),
                   runFieldSet});
    out.push_back({"display field get", "display field get ADDR [--default]",
                   Tr("lê o campo de edição atual (ou o padrão) do equipamento",
                      "read the device's current (or default) input field"),
                   runFieldGet});
    out.push_back({"display colours get", "display colours get ADDR",
                   Tr("lê as cores das mensagens de um terminal POS", "read a POS terminal's message colours"),
                   runColoursGet});
    out.push_back({"display colours set", "display colours set ADDR TEXT_RRGGBB BACKGROUND_RRGGBB",
                   Tr("altera as cores das mensagens de um terminal POS (4 bits por componente)",
                      "set a POS terminal's message colours (4 bits per component)"),
                   runColoursSet});
    out.push_back({"display active get", "display active get ADDR",
                   Tr("lê o display ativo de um terminal POS (user, customer, both)",
                      "read a POS terminal's active display (user, customer, both)"),
                   runActiveGet});
    out.push_back({"display active set", "display active set ADDR user|customer|both",
                   Tr("escolhe o display ativo de um terminal POS", "choose a POS terminal's active display"),
                   runActiveSet});
    out.push_back({"display calibrate", "display calibrate ADDR",
                   Tr("inicia a calibração do display de um terminal POS",
                      "start the display calibration of a POS terminal"),
                   runCalibrate});
    // The 0..132 repeats the limits that runDisplayImage enforces.
    out.push_back({"display image", "display image ADDR NAME [--x X] [--y Y] [--time T]",
                   Tr("mostra uma imagem guardada no terminal POS em X, Y (0..132)",
                      "show an image stored on the POS terminal at X, Y (0..132)"),
                   runDisplayImage});
    out.push_back({"display reset", "display reset ADDR",
                   Tr("reinicia o display (equipamentos que o permitem)",
                      "reset the display (devices that allow it)"),
                   runDisplayReset});
}

}  // namespace zeda::cli
