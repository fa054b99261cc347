// settings show, add-device, remove-device, networks add and remove, ports:
// the console's settings file, with the checks and messages of its dialogs.

#include <arpa/inet.h>

#include <algorithm>
#include <iostream>

#include "app/ConfiguracaoZEDA.h"
#include "cli/Commands.h"
#include "support/Format.h"
#include "cli/Language.h"
#include "cli/Output.h"
#include "cli/SearchScope.h"
#include "protocol/wire/Codec.h"

namespace zeda::cli {
namespace {

// The six handlers below take the path from here, so they agree on the file for a given set of
// options.
std::string settingsPath(const GlobalOptions& opts)
{
    return SettingsPath(opts);
}

// One stored network as an output record, used by settings show in all three formats. Renaming
// "address" or "mask" changes what scripts reading the output have to look for.
Record networkRecord(const TConfiguracaoRede& r)
{
    return {TextField("address", "Endereço", r.Endereco), TextField("mask", "Máscara", r.Mascara)};
}

// One stored device as an output record. The serial number comes first because it is the key by
// which the other commands find an entry.
Record deviceRecord(const TConfiguracaoVTR1& d)
{
    return {TextField("serial", "Nº Série", d.NumSerie), TextField("ip", "IP", d.EnderecoIP),
            NumberField("port", "Porta", d.Porta), BoolField("direct", "Consulta direta", d.ConsultarDireto),
            TextField("folder", "Pasta local", d.PastaLocal)};
}

// Only reads the file. The general part and the device list are loaded by separate calls and
// turned into records once, then each format arranges the same records in its own way.
int runShow(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (!args.empty()) throw UsageError(Tr("settings show não aceita argumentos", "settings show takes no arguments"));
    const std::string path = settingsPath(opts);
    const TConfiguracaoGeralZEDA geral = CarregarConfiguracaoGeral(path);
    std::vector<Record> networks, devices;
    for (const auto& r : geral.Redes)
        networks.push_back(networkRecord(r));
    for (const auto& d : CarregarConfigsVTR1(path))
        devices.push_back(deviceRecord(d));
    const Record general = {TextField("file", "Arquivo", path),
                            TextField("firmware_file", "Firmware", geral.ArquivoFirmware),
                            TextField("ports", "Portas", PortasComoTexto(geral.Portas))};
    switch (opts.format) {
    case OutputFormat::Json: {
        // A copy, since general is const and this format puts the two lists inside the same
        // object. The headings passed with them are empty because this branch writes nothing but
        // JSON.
        Record all = general;
        all.push_back(NestedField("networks", "", "", JsonArray(networks)));
        all.push_back(NestedField("devices", "", "", JsonArray(devices)));
        std::cout << JsonObject(all) << "\n";
        break;
    }
    case OutputFormat::Csv:
        // The three groups have different columns, so they are written as three tables with a
        // blank line between them. A reader has to split the output there.
        WriteRecords(std::cout, opts.format, {general});
        std::cout << "\n";
        WriteRecords(std::cout, opts.format, networks);
        std::cout << "\n";
        WriteRecords(std::cout, opts.format, devices);
        break;
    case OutputFormat::Table:
        // The general settings are a single record and are shown as one line per value. The two
        // lists follow with their counts, so an empty one shows 0 in its title.
        WriteNameValueLines(std::cout, general);
        std::cout << "\n" << Tr("Redes adicionais: ", "Further networks: ") << networks.size() << "\n";
        WriteRecords(std::cout, opts.format, networks);
        std::cout << "\n" << Tr("Equipamentos: ", "Devices: ") << devices.size() << "\n";
        WriteRecords(std::cout, opts.format, devices);
        break;
    }
    return 0;
}

// Checks address, serial number and port before the file is read, then writes one complete entry.
// Adding a known serial number again is how its address or port is changed.
int runAddDevice(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: settings add-device IP[:PORT] SERIAL");
    const std::string& address = args[0];
    // Without a colon this is npos, and substr(0, npos) below then yields the whole text, so the
    // port is simply optional.
    const std::size_t colon = address.find(':');
    const std::string ip = address.substr(0, colon);
    // Filled only as part of the check. The entry stores the address as it was typed, from ip.
    Ipv4 numeric = 0;
    if (!TextoParaIP(ip, numeric)) throw UsageError(Translated("Informe um IP válido."));
    NumSerie serie{};
    if (!TextoParaSerie(args[1], serie)) throw UsageError(Translated("Informe um número de série válido."));
    // The default for an address without a port. With "IP:6000" the part after the colon replaces
    // it.
    std::uint16_t port = PORTA_COMANDOS;
    if (colon != std::string::npos) {
        // Catches ParseInt's own error to replace it with the wording of the settings dialog.
        // Other exceptions pass through.
        try {
            port = static_cast<std::uint16_t>(ParseInt(address.substr(colon + 1), "port", 0, 65535));
        } catch (const UsageError&) {
            throw UsageError(Translated("Informe uma porta válida (inteiro entre 0 e 65535)"));
        }
    }
    const std::string path = settingsPath(opts);
    TConfiguracaoVTR1 entry;
    // Converting the parsed number back to text gives one spelling per device, so a serial number
    // typed in another accepted form finds the same entry.
    entry.NumSerie = SerieParaTexto(serie);
    // The tests window's folder of a device added again is kept.
    const TListaConfigVTR1 stored = CarregarConfigsVTR1(path);
    // The list is kept in a named variable because old may point into it and is read on the next
    // line.
    if (const TConfiguracaoVTR1* old = BuscarConfigPorNumSerie(stored, entry.NumSerie))
        entry.PastaLocal = old->PastaLocal;
    // These three are set from the command whatever the old entry held. In particular a device
    // that had direct query off gets it on.
    entry.EnderecoIP = ip;
    entry.Porta = port;
    entry.ConsultarDireto = true;
    SalvarConfigVTR1(entry, path);
    std::cout << entry.NumSerie << " = " << TextoConfigVTR1(entry) << "\n";
    return 0;
}

// A malformed call throws a UsageError, while a serial number that is not stored is reported on
// standard error with exit code 1, so a script can tell it from success.
int runRemoveDevice(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: settings remove-device SERIAL");
    // Stored keys are in the colon form; a key that is no serial number at
    // all (edited by hand) can still be removed as it is written.
    std::string key = args[0];
    NumSerie serie{};
    // The key is rewritten only when it parses as a serial number. Otherwise it stays exactly as
    // typed and must match the stored text.
    if (TextoParaSerie(key, serie)) key = SerieParaTexto(serie);
    const std::string path = settingsPath(opts);
    // Looked up first so that an absent device can be reported and the file left alone. The result
    // is only compared with null, so the temporary list may go afterwards.
    if (!BuscarConfigPorNumSerie(CarregarConfigsVTR1(path), key)) {
        std::cerr << "zeda-cli: " << Format(Tr("nenhum equipamento %s em %s", "no device %s in %s"), {key, path})
                  << "\n";
        return 1;
    }
    ApagarConfigVTR1(key, path);
    return 0;
}

// ADDRESS/MASK with the mask dotted or as a prefix length.
std::pair<std::string, std::string> splitNetwork(const std::string& text)
{
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) throw UsageError("usage: settings networks add ADDRESS/MASK");
    std::string mask = text.substr(slash + 1);
    // Only one or two digits count as a prefix length, which also keeps stoi from overflowing.
    // Whatever else follows the slash is passed on as written, for ValidarRede to judge.
    if (!mask.empty() && mask.find('.') == std::string::npos &&
        std::all_of(mask.begin(), mask.end(), [](char c) { return c >= '0' && c <= '9'; }) && mask.size() <= 2) {
        const int bits = std::stoi(mask);
        // Lengths from 33 to 99 get past the digit test but are not converted. They stay text and
        // reach ValidarRede as such.
        if (bits <= 32) {
            // Zero is handled apart because shifting a 32-bit value by 32 is undefined. For /24
            // the shift is by 8 and gives 0xFFFFFF00, which is 255.255.255.0.
            const std::uint32_t host = bits == 0 ? 0u : (0xFFFFFFFFu << (32 - bits));
            // The mask was built in host byte order, and htonl puts it in network order for
            // IPParaTexto.
            mask = IPParaTexto(htonl(host));
        }
    }
    return {text.substr(0, slash), mask};
}

// Loads the general settings, changes the network list and saves them whole, so the firmware file
// and the ports are carried over. Nothing is loaded or saved unless the network is valid.
int runNetworksAdd(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: settings networks add ADDRESS/MASK");
    const auto [address, mask] = splitNetwork(args[0]);
    TConfiguracaoRede rede;
    // ValidarRede checks the pair and fills rede, which is used only after the verdict has been
    // found to be Valida.
    const VereditoRede veredito = ValidarRede(address, mask, &rede);
    if (veredito != VereditoRede::Valida) throw UsageError(Translated(std::string(MensagemVeredito(veredito))));
    const std::string path = settingsPath(opts);
    TConfiguracaoGeralZEDA geral = CarregarConfiguracaoGeral(path);
    // A network already in the list is not added twice. The command still saves, prints the
    // network and returns 0, so repeating it does no harm.
    if (std::find(geral.Redes.begin(), geral.Redes.end(), rede) == geral.Redes.end()) geral.Redes.push_back(rede);
    SalvarConfiguracaoGeral(geral, path);
    std::cout << rede.Endereco << "=" << rede.Mascara << "\n";
    return 0;
}

// Only the address is given and the mask is not compared, so entries that share the address but
// differ in mask are removed together.
int runNetworksRemove(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: settings networks remove ADDRESS");
    Ipv4 ip = 0;
    if (!TextoParaIP(args[0], ip)) throw UsageError(Translated(std::string(MSG_ENDERECO_REDE_INVALIDO)));
    const std::string path = settingsPath(opts);
    TConfiguracaoGeralZEDA geral = CarregarConfiguracaoGeral(path);
    const auto before = geral.Redes.size();
    // The typed address is parsed and written back as text before the comparison, so it has the
    // form IPParaTexto gives and not the user's spelling.
    std::erase_if(geral.Redes, [&](const TConfiguracaoRede& r) { return r.Endereco == IPParaTexto(ip); });
    // An unchanged size means nothing matched. The command then returns 1 before the save, leaving
    // the file as it was.
    if (geral.Redes.size() == before) {
        std::cerr << "zeda-cli: " << Format(Tr("nenhuma rede %s em %s", "no network %s in %s"), {IPParaTexto(ip), path})
                  << "\n";
        return 1;
    }
    SalvarConfiguracaoGeral(geral, path);
    return 0;
}

// Replaces the whole list of ports and does not add to it, so ports to be kept must be named
// again. An empty argument still counts as one and so passes the size check.
int runPorts(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: settings ports PORT,PORT,... (\"\" for none)");
    const ListaPortas lista = LerListaPortas(args[0]);
    if (!lista.Valida) throw UsageError(Translated(std::string(MSG_PORTAS_INVALIDAS)));
    const std::string path = settingsPath(opts);
    // Loaded only to keep the networks and the firmware file, since SalvarConfiguracaoGeral takes
    // the general settings as a whole.
    TConfiguracaoGeralZEDA geral = CarregarConfiguracaoGeral(path);
    geral.Portas = lista.Portas;
    SalvarConfiguracaoGeral(geral, path);
    std::cout << PortasComoTexto(geral.Portas) << "\n";
    return 0;
}

}  // namespace

// Each level of a name is part of one entry, as in "settings networks add", and the handlers count
// only what follows it. The usage texts are repeated in the handlers' error messages, so both must
// be changed together.
void RegisterSettingsCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"settings show", "settings show",
                   Tr("o arquivo de configurações: arquivo de firmware, portas, redes, equipamentos",
                      "the settings file: firmware file, ports, networks, devices"),
                   runShow});
    out.push_back({"settings add-device", "settings add-device IP[:PORT] SERIAL",
                   Tr("guarda um equipamento consultado diretamente a cada recarga",
                      "store a device queried directly at every reload"),
                   runAddDevice});
    out.push_back({"settings remove-device", "settings remove-device SERIAL",
                   Tr("esquece um equipamento guardado", "forget a stored device"), runRemoveDevice});
    out.push_back({"settings networks add", "settings networks add ADDRESS/MASK",
                   Tr("busca numa rede adicional (máscara com pontos ou como comprimento de prefixo)",
                      "search a further network (mask dotted or as a prefix length)"),
                   runNetworksAdd});
    out.push_back({"settings networks remove", "settings networks remove ADDRESS",
                   Tr("deixa de buscar numa rede", "stop searching a network"), runNetworksRemove});
    out.push_back({"settings ports", "settings ports PORT,PORT,...",
                   Tr("as portas UDP buscadas além da 5546 (\"\" para nenhuma)",
                      "the further UDP ports searched besides 5546 (\"\" for none)"),
                   runPorts});
}

}  // namespace zeda::cli
