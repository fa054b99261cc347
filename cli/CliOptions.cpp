/*
 * Turns command-line text into checked values and reports bad input by throwing UsageError.
 * ParseGlobalOptions runs over argv first, fills GlobalOptions and leaves the other words in
 * `rest`. A command then pulls its own options out of that list with TakeOption and TakeSwitch,
 * and calls RejectUnknownOptions on the remainder, so that order matters: an option not yet taken
 * would be refused. The numeric parsers share one error text, built by invalidNumber with the
 * accepted range. No state is kept between calls apart from a constant table of translated names.
 */
#include "cli/CliOptions.h"

#include <arpa/inet.h>

#include <charconv>
#include <map>

#include "cli/Language.h"

namespace zeda::cli {
namespace {

bool startsWith(const std::string& s, const std::string& prefix)
{
    // compare() clips the length to the string, so an `s` shorter than the prefix compares unequal
    // instead of reading past its end.
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The Portuguese names of the numbers the commands parse, which they name in
// English; a name missing here shows as it is written.
std::string numberName(const std::string& what)
{
    static const std::map<std::string, std::string> portuguese = {
        {"port", "porta"},
        {"prefix length", "comprimento do prefixo"},
        {"time-out (ms)", "tempo limite (ms)"},
        {"configuration number", "número de configuração"},
        {"configuration value", "valor de configuração"},
        {"status number", "número de status"},
        {"status mask", "máscara de status"},
        {"reset flags", "indicadores de zeragem"},
        {"seconds", "segundos"},
        {"column", "coluna"},
        {"line", "linha"},
        {"time", "tempo"},
        {"LC format", "formato do LC"},
        {"server index", "índice do servidor"},
        {"output number", "número da saída"},
        {"pulse length (hundredths of a second)", "duração do pulso (centésimos de segundo)"},
        {"PWM channel", "canal PWM"},
        {"attack value", "valor de ataque"},
        {"sustain value", "valor de sustentação"},
        {"attack time (ms)", "tempo de ataque (ms)"},
        {"decay time (ms)", "tempo de decaimento (ms)"},
        {"block", "bloco"},
        {"serial port", "porta serial"},
    };
    // The English name doubles as the lookup key, so a caller's `what` must match the table letter
    // for letter to be translated.
    if (!InPortuguese()) return what;
    auto it = portuguese.find(what);
    return it == portuguese.end() ? what : it->second;
}

// Builds the exception without throwing it; the caller throws, which keeps the control flow
// visible there. For a port the range part reads "1..65535".
UsageError invalidNumber(const std::string& what, const std::string& text, long long min, long long max)
{
    const std::string range = std::to_string(min) + ".." + std::to_string(max);
    return UsageError(InPortuguese() ? numberName(what) + " inválido: \"" + text + "\" (esperado " + range + ")"
                                     : "invalid " + what + ": \"" + text + "\" (expected " + range + ")");
}

// Accepts both "--name=VALUE" and "--name VALUE". In the second form `i` moves on to the value, so
// the caller's loop does not see it again as an argument. The next word is taken whatever it looks
// like, even when it starts with a dash.
std::string needValue(int& i, int argc, char** argv, const std::string& name)
{
    std::string arg = argv[i];
    auto eq = arg.find('=');
    // "--name=" yields an empty value here; the numeric parsers refuse it later, while text
    // options accept it.
    if (eq != std::string::npos) return arg.substr(eq + 1);
    if (i + 1 >= argc)
        throw UsageError(Tr("a opção ", "option ") + name + Tr(" precisa de um valor", " needs a value"));
    return argv[++i];
}

}  // namespace

int ParseInt(const std::string& text, const std::string& what, long long min, long long max)
{
    // The whole text must be consumed: "12x" stops at the x and is refused, as are an empty text,
    // a leading space or a plus sign. A number too large for long long sets res.ec. The limits
    // passed in must themselves fit an int, because the result is narrowed after the range check.
    long long v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size() || v < min || v > max) {
        throw invalidNumber(what, text, min, max);
    }
    return static_cast<int>(v);
}

int ParseNumber(const std::string& text, const std::string& what, long long min, long long max)
{
    // Only the copy loses its prefix, so the error message still quotes what the user typed.
    // "0x1F" and "$1F" both leave "1F" and give 31; a bare "0x" leaves nothing and is refused.
    std::string digits = text;
    int base = 10;
    if (startsWith(digits, "0x") || startsWith(digits, "0X")) {
        digits = digits.substr(2);
        base = 16;
    } else if (startsWith(digits, "$")) {
        digits = digits.substr(1);
        base = 16;
    }
    long long v = 0;
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    if (digits.empty() || res.ec != std::errc() || res.ptr != digits.data() + digits.size() || v < min || v > max) {
        throw invalidNumber(what, text, min, max);
    }
    return static_cast<int>(v);
}

std::uint16_t ParsePort(const std::string& text)
{
    // The range 1 to 65535 makes the narrowing cast lossless and rules out port 0.
    return static_cast<std::uint16_t>(ParseInt(text, "port", 1, 65535));
}

DeviceAddress ParseDeviceAddress(const std::string& text)
{
    DeviceAddress addr;
    std::string ip = text;
    // Without a colon the port keeps the default from DeviceAddress. With one, the text after it
    // must be a valid port, so "IP:" is an error and does not fall back to the default.
    auto colon = text.find(':');
    if (colon != std::string::npos) {
        ip = text.substr(0, colon);
        addr.port = ParsePort(text.substr(colon + 1));
    }
    in_addr a{};
    // inet_pton takes dotted IPv4 only, so host names are refused here and no name lookup takes
    // place.
    if (inet_pton(AF_INET, ip.c_str(), &a) != 1)
        throw UsageError(Tr("endereço de equipamento inválido: \"", "invalid device address: \"") + text + "\"");
    addr.ip = ip;
    return addr;
}

ExtraNetwork ParseNetwork(const std::string& text)
{
    auto slash = text.find('/');
    if (slash == std::string::npos)
        throw UsageError(Tr("rede inválida \"", "invalid network \"") + text +
                         Tr("\" (esperado ENDEREÇO/MÁSCARA)", "\" (expected ADDRESS/MASK)"));
    ExtraNetwork net;
    in_addr a{};
    if (inet_pton(AF_INET, text.substr(0, slash).c_str(), &a) != 1) {
        throw UsageError(Tr("endereço de rede inválido: \"", "invalid network address: \"") + text + "\"");
    }
    // s_addr is already in network order, which is what ExtraNetwork holds. The address is stored
    // as given, without clearing the bits outside the mask.
    net.address = a.s_addr;
    std::string mask = text.substr(slash + 1);
    in_addr m{};
    // A dot tells a dotted mask from a prefix length.
    if (mask.find('.') != std::string::npos) {
        if (inet_pton(AF_INET, mask.c_str(), &m) != 1)
            throw UsageError(Tr("máscara de rede inválida: \"", "invalid network mask: \"") + text + "\"");
        net.mask = m.s_addr;
    } else {
        int bits = ParseInt(mask, "prefix length", 0, 32);
        std::uint32_t host = bits == 0 ? 0u : (0xFFFFFFFFu << (32 - bits));
        net.mask = htonl(host);
    }
    return net;
}

GlobalOptions ParseGlobalOptions(int argc, char** argv, std::vector<std::string>& rest)
{
    GlobalOptions opts;
    rest.clear();
    // Starts at 1 to skip the program name. Options that take one value keep the last one given,
    // while --port and --network add to their lists.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            opts.help = true;
        } else if (arg == "--version" || arg == "-V") {
            opts.version = true;
        } else if (arg == "--password" || startsWith(arg, "--password=")) {
            opts.password = needValue(i, argc, argv, "--password");
            // Records that the option was given, which the string alone cannot show when
            // "--password=" leaves it empty.
            opts.passwordGiven = true;
        } else if (arg == "--timeout" || startsWith(arg, "--timeout=")) {
            opts.timeoutMs = ParseInt(needValue(i, argc, argv, "--timeout"), "time-out (ms)", 1, 600000);
        } else if (arg == "--retries" || startsWith(arg, "--retries=")) {
            opts.retries = ParseInt(needValue(i, argc, argv, "--retries"), "retries", 0, 10);
        } else if (arg == "--port" || startsWith(arg, "--port=")) {
            opts.ports.push_back(ParsePort(needValue(i, argc, argv, "--port")));
        } else if (arg == "--network" || startsWith(arg, "--network=")) {
            opts.networks.push_back(ParseNetwork(needValue(i, argc, argv, "--network")));
        } else if (arg == "--settings" || startsWith(arg, "--settings=")) {
            opts.settingsFile = needValue(i, argc, argv, "--settings");
        } else if (arg == "--format" || startsWith(arg, "--format=")) {
            std::string f = needValue(i, argc, argv, "--format");
            if (f == "table") {
                opts.format = OutputFormat::Table;
            } else if (f == "json") {
                opts.format = OutputFormat::Json;
            } else if (f == "csv") {
                opts.format = OutputFormat::Csv;
            } else {
                throw UsageError(Tr("formato inválido \"", "invalid format \"") + f +
                                 Tr("\" (esperado table, json ou csv)", "\" (expected table, json or csv)"));
            }
        } else if (arg == "--no-settings") {
            opts.noSettings = true;
        } else if (arg == "--progress") {
            opts.progress = true;
        } else if (arg == "--") {
            // The "--" itself is dropped and the words after it are copied unread. When it is the
            // last argument the copied range is empty.
            rest.insert(rest.end(), argv + i + 1, argv + argc);
            break;
        } else {
            // The command's words, arguments and own options, in order.
            rest.push_back(arg);
        }
    }
    return opts;
}

std::optional<std::string> TakeOption(std::vector<std::string>& args, const std::string& name)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            // The name was found as the last word, so there is nothing to take as its value.
            if (i + 1 >= args.size())
                throw UsageError(Tr("a opção ", "option ") + name + Tr(" precisa de um valor", " needs a value"));
            std::string v = args[i + 1];
            // Removes the option and its value together, so neither is later mistaken for an
            // operand. Only the first occurrence is taken; a second one stays in the list for
            // RejectUnknownOptions to refuse.
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return v;
        }
        if (startsWith(args[i], name + "=")) {
            std::string v = args[i].substr(name.size() + 1);
            args.erase(args.begin() + static_cast<long>(i));
            return v;
        }
    }
    return std::nullopt;
}

bool TakeSwitch(std::vector<std::string>& args, const std::string& name)
{
    // Only an exact match counts, so "--watch=1" is not taken as "--watch". A repeated switch
    // stays in the list after the first is removed.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

void RejectUnknownOptions(const std::vector<std::string>& args)
{
    for (const auto& a : args) {
        // A dash followed by a digit passes as a negative number and a lone "-" passes as a plain
        // word; the command's own parsing decides about both.
        if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9'))
            throw UsageError(Tr("opção desconhecida ", "unknown option ") + a);
    }
}

}  // namespace zeda::cli
