// set-ip, server set and clear, key set and clear: the commands that change
// how a device is reached.

#include <cctype>
#include <iostream>

#include "app/ConfigRede.h"
#include "app/FormasTexto.h"
#include "cli/Commands.h"
#include "cli/Language.h"
#include "cli/DeviceFailure.h"
#include "cli/Retry.h"
#include "cli/Session.h"
#include "protocol/wire/Cipher.h"

namespace zeda::cli {
namespace {

// Changes a device's IP address, its server entries and its key. Each command checks its typed
// arguments before it connects, so a usage error sends nothing to the device. The server and key
// commands then read the serial number from the device and use it in the calls that follow, while
// set-ip may take it from the command line and reads it back at the new address. Both key commands
// go through changeKey and differ only in the key they pass.
Ipv4 parseIp(const std::string& text, const std::string& what)
{
    Ipv4 ip = 0;
    if (!TextoParaIP(text, ip)) throw UsageError(what + Tr(" inválido: \"", " is invalid: \"") + text + "\"");
    return ip;
}

// IP[/MASK[/GATEWAY]], GATEWAY "#" for none; checked here so that nothing is
// sent for a mistyped target.
void checkTarget(const std::string& target)
{
    const std::size_t first = target.find('/');
    parseIp(target.substr(0, first), Tr("endereço IP", "IP address"));
    if (first == std::string::npos) return;
    const std::size_t second = target.find('/', first + 1);
    const std::string mask =
        target.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    // An empty mask is allowed, so "IP//GATEWAY" passes; the same holds for an empty gateway after
    // the second slash.
    if (!mask.empty()) parseIp(mask, Tr("máscara de rede", "network mask"));
    if (second == std::string::npos) return;
    const std::string gateway = target.substr(second + 1);
    if (!gateway.empty() && gateway != "#") parseIp(gateway, "gateway");
}

int runSetIp(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const std::optional<std::string> serialGiven = TakeOption(args, "--serial");
    const bool force = TakeSwitch(args, "--force");
    RejectUnknownOptions(args);
    if (args.size() != 2) {
        throw UsageError("usage: set-ip ADDR|broadcast IP[/MASK[/GATEWAY]] [--serial SERIAL] [--force]");
    }
    // "broadcast": the device is reached by its serial number alone, on every
    // local network, when its address is unknown or wrong for this network.
    const bool broadcast = args[0] == "broadcast";
    // Without an address there is no device to ask for its serial number, so it has to be typed.
    if (broadcast && !serialGiven) throw UsageError(Tr("broadcast exige --serial", "broadcast needs --serial"));
    // The empty address in the broadcast case differs from any new IP, so the conflict check below
    // still runs unless --force is given.
    const DeviceAddress addr = broadcast ? DeviceAddress{"", PORTA_COMANDOS} : ParseDeviceAddress(args[0]);
    checkTarget(args[1]);
    // Used only to test the form of the serial number; the text as typed is what gets passed on.
    NumSerie parsed{};
    if (serialGiven && !TextoParaSerie(*serialGiven, parsed)) {
        throw UsageError(Tr("número de série inválido: \"", "invalid serial number: \"") + *serialGiven + "\"");
    }
    // Without a slash, find gives npos and the whole argument is taken.
    const std::string newIp = args[1].substr(0, args[1].find('/'));
    // Another machine already answering on the new address would lose it to
    // the device, or the device would be unreachable.
    if (!force && newIp != addr.ip) {
        Ipv4 ip = 0;
        // The result needs no test, since checkTarget has already parsed this same text.
        TextoParaIP(newIp, ip);
        // A conflict comes back as text, and its last line is quoted as the holder. With no line
        // break in it, npos + 1 wraps to 0 and the whole text is quoted; an empty last line adds
        // nothing.
        if (const auto conflict = ConflitoIP(ip, {}, PrefixoMacFabricante(), FontesConflitoSistema())) {
            // Who holds it comes last, after the message's two lines.
            const std::string holder = conflict->substr(conflict->rfind('\n') + 1);
            throw EComunicadorVTR1(
                Tr("Conflito de IP: ", "IP conflict: ") + newIp +
                Tr(": já existe um computador ou equipamento com esse IP na rede", ": a computer or device already "
                                                                                  "answers on this IP") +
                (holder.empty() ? "" : " " + holder) +
                Tr(" (--force para alterar mesmo assim)", " (--force to change it anyway)"));
        }
    }
    auto c = Connect(opts, addr);
    // A typed serial number is used without asking the device first; the comparison after the
    // change is what shows a mismatch.
    const std::string serial = serialGiven ? *serialGiven : c->LerNumSerie();
    c->ConfigurarIP(serial, args[1]);
    // The connector now points at the new address: read the serial back there
    // (a failure names that address, not the broadcast).
    NoteDevice({c->IP(), c->Porta()});
    const std::string again = c->LerNumSerie();
    // Both sides go through LerSerie, so the parsed numbers are compared and not their spelling.
    // By this point the address has already been changed.
    if (LerSerie(again) != LerSerie(serial)) {
        throw EComunicadorVTR1(Tr("O equipamento no novo endereço tem outro número de série: ",
                                  "The device at the new address has another serial number: ") +
                               again);
    }
    std::cout << again << ": " << (broadcast ? "broadcast" : addr.ip) << " -> " << c->IP() << "\n";
    return 0;
}

// Takes --index out of args, so it must run before the callers reject unknown options and count
// what is left. The entry is 0, 1 or 2, and 0 when the option is absent.
std::uint16_t serverIndex(std::vector<std::string>& args)
{
    const auto index = TakeOption(args, "--index");
    return static_cast<std::uint16_t>(index ? ParseNumber(*index, "server index", 0, 2) : 0);
}

Mac parseMac(const std::string& text)
{
    // Six pairs of hexadecimal digits separated by ":" or "-".
    bool ok = text.size() == 17;
    // 17 characters are six pairs and five separators. Positions 2, 5, 8, 11 and 14, where i % 3
    // is 2, must hold a separator and the others a digit. The two separators may be mixed.
    for (std::size_t i = 0; ok && i < text.size(); ++i) {
        const char ch = text[i];
        // The cast matters: isxdigit is undefined for a negative char, which a non-ASCII byte can
        // be.
        ok = (i % 3 == 2) ? (ch == ':' || ch == '-') : std::isxdigit(static_cast<unsigned char>(ch)) != 0;
    }
    if (!ok) {
        throw UsageError(Tr("endereço MAC inválido: \"", "invalid MAC address: \"") + text +
                         Tr("\" (esperados seis pares hexadecimais)", "\" (expected six hexadecimal pairs)"));
    }
    return LerMAC(text);
}

int runServerSet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const std::uint16_t index = serverIndex(args);
    RejectUnknownOptions(args);
    if (args.size() != 2 && args.size() != 3) throw UsageError("usage: server set ADDR IP [MAC] [--index I]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    TInfoIP info;
    info.IP = parseIp(args[1], Tr("endereço do servidor", "server address"));
    // No MAC: all zero, the device finds the server's MAC itself.
    if (args.size() == 3) info.MAC = parseMac(args[2]);
    auto c = Connect(opts, addr);
    // The serial number is an argument, so it is read before the change is sent; if reading it
    // throws, nothing is written.
    c->AlterarConfiguracaoServidor(c->LerNumSerie(), info, index);
    return 0;
}

int runServerClear(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const std::uint16_t index = serverIndex(args);
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: server clear ADDR [--index I]");
    auto c = Connect(opts, ParseDeviceAddress(args[0]));
    c->LimparServidor(c->LerNumSerie(), index);
    return 0;
}

// Gives the device a new key: change, check that it answers, confirm.
void changeKey(const GlobalOptions& opts, TConectorVTR1& c, const Chave& key)
{
    try {
        // Read before the key changes, because the check after the change addresses the device by
        // this number.
        const std::string serial = WithRetries(opts, [&] { return c.LerNumSerie(); });
        SynchroniseBefore(opts, c, 5, 23);
        c.AlterarChave(ByteSpan(key.data(), key.size()));
        // The check's outcome does not decide anything: the confirmation
        // that follows fails by itself when the device did not switch.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                // The first answer ends the loop. After two failures the code still goes on to the
                // confirmation.
                c.LerVersaoPorNumSerie(serial);
                break;
            } catch (const EComunicadorVTR1&) {
            }
        }
        // Must come after AlterarChave. A failure here lands in the handler below and is reported
        // as a key that was not changed.
        c.ConfirmarChave();
    } catch (const EComunicadorVTR1& e) {
        // A communication error from any step ends in this one message with its reason added;
        // other exception types pass through as they are.
        throw EComunicadorVTR1(Translated("Erro ao tentar alterar chave: NÃO foi trocada: ") + RefusalReason(e));
    }
}

int runKeySet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: key set ADDR PASSWORD");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    // Derived before connecting, so a password that PasswordKey rejects leaves the device alone.
    const Chave key = PasswordKey(args[1]);
    // The connector is a temporary that lives until the end of this statement, which covers the
    // whole of changeKey.
    changeKey(opts, *Connect(opts, addr), key);
    return 0;
}

int runKeyClear(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: key clear ADDR");
    // Clearing is a change to the default key, with the same check and confirmation as any other
    // key.
    changeKey(opts, *Connect(opts, ParseDeviceAddress(args[0])), CHAVE_PADRAO);
    return 0;
}

}  // namespace

void RegisterNetworkCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"set-ip", "set-ip ADDR|broadcast IP[/MASK[/GATEWAY]] [--serial SERIAL] [--force]",
                   Tr("altera o endereço IP, a máscara de rede e o gateway do equipamento (GATEWAY \"#\": nenhum) "
                      "e lê o número de série no novo endereço; recusa um IP que já responde na rede, salvo "
                      "--force; broadcast: o equipamento de número de série SERIAL, onde estiver",
                      "change the device's IP address, network mask and gateway (GATEWAY \"#\": none) and read "
                      "its serial number back at the new address; refuses an IP something already answers on, "
                      "unless --force; broadcast: the device with serial number SERIAL, wherever it is"),
                   runSetIp});
    // The range and default named here repeat the bounds in serverIndex; change them together.
    out.push_back({"server set", "server set ADDR IP [MAC] [--index I]",
                   Tr("define a entrada de servidor I (0..2, padrão 0); sem MAC o equipamento o descobre",
                      "set server entry I (0..2, default 0); without MAC the device finds it"),
                   runServerSet});
    out.push_back(
        {"server clear", "server clear ADDR [--index I]",
         Tr("apaga a entrada de servidor I (firmware 1.00.27 em diante)", "clear server entry I (firmware 1.00.27 on)"),
         runServerClear});
    out.push_back({"key set", "key set ADDR PASSWORD",
                   Tr("protege o equipamento com a chave derivada de PASSWORD (--password: a senha atual)",
                      "protect the device with the key derived from PASSWORD (--password: its current one)"),
                   runKeySet});
    out.push_back({"key clear", "key clear ADDR",
                   Tr("devolve ao equipamento a chave padrão (--password: a senha atual)",
                      "give the device back the default key (--password: its current one)"),
                   runKeyClear});
}

}  // namespace zeda::cli
