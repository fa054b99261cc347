// config get, set, save and load: the numbered configurations of a device,
// each run with this workstation as the device's server.

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>

#include "app/ArquivoConfiguracoes.h"
#include "app/CatalogoConfiguracao.h"
#include "app/ColunasEquipamento.h"
#include "app/ComparacaoFrota.h"
#include "cli/Commands.h"
#include "cli/DeviceFailure.h"
#include "cli/Explain.h"
#include "cli/Language.h"
#include "cli/Output.h"
#include "cli/Retry.h"
#include "cli/Session.h"
#include "protocol/RegistrosComando.h"
#include "support/Format.h"

namespace zeda::cli {
namespace {

constexpr int FIRST_CONFIG = 1;
constexpr int LAST_CONFIG = 16;
// The larger models (ORIM40, PAXEL, TIRSO, Helion) have four more.
constexpr int LAST_CONFIG_LARGER = 20;

int parseConfigNumber(const std::string& text)
{
    // Uses the limit of the larger models because the model is not known before connecting;
    // checkModelTakes narrows it afterwards. Hexadecimal works too: "0x10" is configuration 16.
    return ParseNumber(text, "configuration number", FIRST_CONFIG, LAST_CONFIG_LARGER);
}

int lastConfigOf(int model)
{
    // A model number not listed here gets the larger limit, so an unknown model is not held to 16.
    return (model == 1 || model == 2 || model == 3 || model == 6) ? LAST_CONFIG : LAST_CONFIG_LARGER;
}

// A number past the device model's last configuration is refused before
// anything is written: the device would only answer with a status.
void checkModelTakes(TConectorVTR1& c, const DeviceAddress& addr, const std::vector<int>& numbers)
{
    // The connector must already be connected. The numbers are checked in order and the first one
    // too high is named in the error; for a model with 16, the list 3, 18, 20 reports 18.
    const int model = c.ModeloEquipamento();
    const int last = lastConfigOf(model);
    for (int n : numbers) {
        if (n > last) {
            throw UsageError(Format(Tr("%s: o %s tem as configurações 1 a %d; não existe a configuração %d",
                                       "%s: the %s has configurations 1 to %d; there is no configuration %d"),
                                    {AddressText(addr), NomeModelo(model), last, n}));
        }
    }
}

std::string caption(int n)
{
    // Heads one explained value in the output of runConfigGet, and uses the same catalogue name as
    // configRecord so that the two agree.
    return Format("%.02d-%s", {n, Translated(NomeConfiguracao(n, JanelaCatalogo::Testes))});
}

// Keeps the number beside its value, because a reading that stops early leaves fewer entries than
// were asked for.
struct ConfigRead {
    int number = 0;
    ValorConfiguracao value;
};

Record configRecord(const ConfigRead& c)
{
    // The value and the default each appear twice, in decimal and in hexadecimal. The first
    // argument of a field is its key and the second its label in Portuguese.
    return {
        NumberField("number", "Nº", c.number),
        TextField("name", "Nome", Translated(NomeConfiguracao(c.number, JanelaCatalogo::Testes))),
        NumberField("value", "Valor", c.value.Valor),
        HexField("hex", "Hexa", c.value.Valor),
        NumberField("default", "Padrão", c.value.Padrao),
        HexField("default_hex", "Padrão hexa", c.value.Padrao),
    };
}

// Reads the numbers in order under one takeover; the first failure ends the
// reading, and is returned after the server has been given back.
std::exception_ptr readConfigs(TConectorVTR1& c, const std::string& serial, const std::vector<int>& numbers,
                               std::vector<ConfigRead>& out, const std::function<void()>& also = {})
{
    // The communicator's exception is stored inside the takeover, so that the work given to
    // WithServerTakeover ends normally and the values read so far stay in `out`. Other exception
    // types are not held back and pass through.
    std::exception_ptr failure;
    WithServerTakeover(c, serial, [&] {
        try {
            for (int n : numbers)
                out.push_back({n, c.LerConfiguracao(static_cast<std::uint16_t>(n))});
            // Runs while the takeover still holds and only after each number was read; a
            // communication failure in it counts as a failure of the whole reading.
            if (also) also();
        } catch (const EComunicadorVTR1&) {
            failure = std::current_exception();
        }
    });
    return failure;
}

// Covers 1 to 16, the range common to the models here. Numbers 17 to 20 are read only when they
// are named on the command line.
std::vector<int> allConfigs()
{
    std::vector<int> out;
    for (int n = FIRST_CONFIG; n <= LAST_CONFIG; ++n)
        out.push_back(n);
    return out;
}

// Reads first and prints afterwards. Operands and numbers are parsed before Connect, so a typing
// error costs no connection.
int runConfigGet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const bool explain = TakeSwitch(args, "--explain");
    RejectUnknownOptions(args);
    if (args.empty()) throw UsageError("usage: config get ADDR [N...] [--explain]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    std::vector<int> numbers;
    for (std::size_t i = 1; i < args.size(); ++i)
        numbers.push_back(parseConfigNumber(args[i]));
    // Naming no number means the common sixteen.
    if (numbers.empty()) numbers = allConfigs();

    auto c = Connect(opts, addr);
    checkModelTakes(*c, addr, numbers);
    const std::string serial = c->LerNumSerie();
    std::vector<ConfigRead> read;
    int modelo = 0;
    std::string versao;
    // The model and version choose the explanation tables, so they are fetched only for --explain,
    // in the same takeover as the values.
    std::exception_ptr failure = readConfigs(*c, serial, numbers, read, [&] {
        if (!explain) return;
        modelo = c->ModeloEquipamento();
        versao = c->Versao();
    });

    // `read` may hold only part of the numbers after a failure. Those are still printed, and the
    // failure is thrown again at the end.
    std::vector<Record> records;
    for (const auto& r : read)
        records.push_back(configRecord(r));
    // After a failure `modelo` and `versao` may still be unset, so the values are then printed
    // without explanations.
    if (explain && !failure) {
        std::vector<std::string> captions;
        std::vector<Explanation> explanations;
        // Captions and explanations are filled in the same order as the records, one for each
        // value read.
        for (const auto& r : read) {
            captions.push_back(caption(r.number));
            explanations.push_back(Explain(OpcoesConfiguracao(r.number, modelo, versao), r.value.Valor));
        }
        WriteExplainedRecords(std::cout, opts.format, std::move(records), captions, explanations);
    } else {
        WriteRecords(std::cout, opts.format, records);
    }
    // Rethrown only after the output is written, so the user keeps the values that did arrive.
    if (failure) std::rethrow_exception(failure);
    return 0;
}

// A value to write.
struct Assignment {
    int number = 0;
    // The device takes a 16-bit word; both places that fill this check for 0 to 65535 before
    // narrowing.
    std::uint16_t value = 0;
};

// Writes the assignments to one device under one takeover, with the
// configurations window's log lines; false when anything failed.
bool writeConfigs(const GlobalOptions& opts, const DeviceAddress& addr, const std::vector<Assignment>& assignments,
                  std::uint16_t flags)
{
    // Names the device in messages: its address at first, its serial number once that is read. The
    // outer handler also uses it to tell how far the work got.
    std::string who = AddressText(addr);
    bool ok = true;
    try {
        // Nothing is written before the serial number is read: a time-out up
        // to there runs again from a fresh connection.
        auto c = WithRetries(opts, [&] {
            auto conector = Connect(opts, addr);
            // Assigned only when the read succeeds, so after a failed attempt `who` still holds
            // the address.
            who = conector->LerNumSerie();
            return conector;
        });
        WithServerTakeover(*c, who, [&] {
            for (const auto& a : assignments) {
                // Each assignment has its own handler: a refused one is reported and the next is
                // still tried. With three assignments and the second refused, the first and third
                // are written and the result is false.
                try {
                    SynchroniseBefore(opts, *c, 5, 11);
                    c->AlterarConfiguracao(static_cast<std::uint16_t>(a.number), a.value, flags);
                    std::cout << Format(Tr("%s: alterou config. %d: valor %d (%.04x)",
                                           "%s: changed config. %d: value %d (%.04x)"),
                                        {who, a.number, static_cast<int>(a.value), static_cast<int>(a.value)})
                              << "\n";
                } catch (const EComunicadorVTR1& e) {
                    std::cerr << Format(Tr("ERRO %s alterando config. %d: %s", "ERROR %s changing config. %d: %s"),
                                        {who, a.number, RefusalReason(e)})
                              << "\n";
                    ok = false;
                }
            }
        });
    } catch (const UsageError&) {
        // UsageError is also a std::exception, so without this clause the next one would turn it
        // into an ordinary device error.
        throw;
    } catch (const std::exception& e) {
        // While `who` still equals the address the serial number was never read, so the failure
        // belongs to connecting and is explained by FailureReason. After that it is worded by
        // RefusalReason.
        std::cerr << Format(Tr("ERRO %s: %s", "ERROR %s: %s"),
                            {who, who == AddressText(addr) ? FailureReason(opts, addr, e) : RefusalReason(e)})
                  << "\n";
        ok = false;
    }
    return ok;
}

// Works in two passes: the models are checked where that is needed, then each device is written in
// turn. Returns 0 when every write succeeded and 1 otherwise.
int writeToDevices(const GlobalOptions& opts, const std::vector<DeviceAddress>& addrs,
                   const std::vector<Assignment>& assignments, bool permanent)
{
    // One flag word is used for every assignment on every device, so a single run cannot mix
    // permanent and temporary changes.
    const std::uint16_t flags = permanent ? FLAG_PERMANENTE : FLAG_ATE_REINICIAR;
    std::vector<int> numbers;
    for (const auto& a : assignments) {
        // Only numbers above 16 depend on the model. For 3 and 18 the list holds just 18; with
        // none above 16 the additional round of connections is skipped.
        if (a.number > LAST_CONFIG) numbers.push_back(a.number);
    }
    if (!numbers.empty()) {
        // Every device is asked its model before any is changed, so a number
        // one of them lacks leaves them all as they were.
        for (const auto& addr : addrs) {
            // Only communicator errors are swallowed. The UsageError for a missing configuration
            // passes through and ends the command before the first write.
            try {
                checkModelTakes(*Connect(opts, addr), addr, numbers);
            } catch (const EComunicadorVTR1&) {
                // Not reached: the writing below reports it.
            }
        }
    }
    bool ok = true;
    // writeConfigs stands before `&& ok`; the other way round, the first failure would
    // short-circuit the call and leave the remaining devices unwritten.
    for (const auto& addr : addrs)
        ok = writeConfigs(opts, addr, assignments, flags) && ok;
    if (ok) return 0;
    std::cerr << Tr("Houve erros na atualização.", "There were errors in the update.") << "\n";
    return 1;
}

int runConfigSet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const bool permanent = TakeSwitch(args, "--permanent");
    RejectUnknownOptions(args);
    std::vector<std::string> addresses;
    std::vector<Assignment> assignments;
    // An argument containing "=" is an assignment and the others are addresses, so the two may be
    // mixed in any order. "ADDR 3=0x10 7=1" gives one address and the pairs 3 to 16 and 7 to 1. A
    // number assigned twice is written twice, in the order given.
    for (const auto& a : args) {
        auto eq = a.find('=');
        if (eq == std::string::npos) {
            addresses.push_back(a);
            continue;
        }
        Assignment as;
        // "=5" leaves an empty number and "3=" an empty value; ParseNumber refuses both.
        as.number = parseConfigNumber(a.substr(0, eq));
        as.value = static_cast<std::uint16_t>(ParseNumber(a.substr(eq + 1), "configuration value", 0, 65535));
        assignments.push_back(as);
    }
    if (addresses.empty() || assignments.empty()) {
        throw UsageError("usage: config set ADDR... N=VALUE... [--permanent]");
    }
    return writeToDevices(opts, ParseDeviceAddresses(addresses), assignments, permanent);
}

int runConfigSave(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() < 2) throw UsageError("usage: config save ADDR FILE [N...]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const std::string file = args[1];
    std::vector<int> marked;
    for (std::size_t i = 2; i < args.size(); ++i) {
        // Stops at 16 and not at 20, because the file written here has rows for 1 to 16 only. A
        // number from 17 up is therefore refused here although "config get" accepts it.
        marked.push_back(ParseNumber(args[i], "configuration number", FIRST_CONFIG, LAST_CONFIG));
    }
    if (marked.empty()) marked = allConfigs();

    auto c = Connect(opts, addr);
    const std::string serial = c->LerNumSerie();
    std::vector<ConfigRead> read;
    // All sixteen values are read whatever was marked. A failure is thrown before the file is
    // touched, so a file with only part of the values is not written.
    if (std::exception_ptr failure = readConfigs(*c, serial, allConfigs(), read)) std::rethrow_exception(failure);

    ConfiguracoesArquivo configs;
    for (const auto& r : read) {
        // Rows count from 0 and configurations from 1: configuration 1 goes to row 0 and 16 to row
        // 15.
        ConfiguracaoArquivo& row = configs[static_cast<std::size_t>(r.number - 1)];
        row.Valor = r.value.Valor;
        // An unmarked row keeps its value in the file as well; the mark only decides whether
        // "config load" writes it to a device.
        row.Usar = std::find(marked.begin(), marked.end(), r.number) != marked.end();
    }
    SalvarArquivoConfiguracoes(file, configs);
    std::cout << Format(Tr("%s: configurações salvas em %s", "%s: configurations saved in %s"), {serial, file}) << "\n";
    return 0;
}

// Why a configuration file marks nothing: not one at all, or none marked.
std::string unmarkedFileProblem(const std::string& file)
{
    const ArquivoIni ini = ArquivoIni::Carregar(file);
    // runConfigLoad knows only that no row was marked. Looking at the section's own lines tells a
    // file of another kind from a configuration file with nothing marked, so that each gets a
    // fitting message.
    if (ini.LinhasSecao(SECAO_CONFIGURACAO).empty()) {
        return Format(Tr("%s não é um arquivo de configurações: falta a seção [Configuration] com Value1..Value16 e "
                         "Use1..Use16",
                         "%s is no configuration file: it lacks the [Configuration] section with Value1..Value16 and "
                         "Use1..Use16"),
                      {file});
    }
    return Format(Tr("%s não marca nenhuma configuração para alterar: Use1..Use16 são todos 0 ou ausentes "
                     "(Marque pelo menos uma configuração para alterar.)",
                     "%s marks no configuration to change: Use1..Use16 are all 0 or missing"),
                  {file});
}

int runConfigLoad(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const bool permanent = TakeSwitch(args, "--permanent");
    RejectUnknownOptions(args);
    if (args.size() < 2) throw UsageError("usage: config load ADDR... FILE [--permanent]");
    // The file is the last argument, so it is taken off the list before what remains is parsed as
    // addresses.
    const std::string file = args.back();
    args.pop_back();
    const std::vector<DeviceAddress> addrs = ParseDeviceAddresses(args);

    // Also refuses a directory, and comes before loading so that a mistyped name gets this message
    // and not the one about missing marks.
    if (!std::filesystem::is_regular_file(file)) {
        throw UsageError(Format(Tr("O arquivo \"%s\" não existe.", "The file \"%s\" does not exist."), {file}));
    }
    const ConfiguracoesArquivo configs = CarregarArquivoConfiguracoes(file);
    std::vector<Assignment> assignments;
    for (int n = FIRST_CONFIG; n <= LAST_CONFIG; ++n) {
        const ConfiguracaoArquivo& row = configs[static_cast<std::size_t>(n - 1)];
        // Rows without a mark are skipped before their value is looked at, so a missing or
        // out-of-range value there does not stop the load.
        if (!row.Usar) continue;
        Assignment a;
        a.number = n;
        // A marked row without a usable value is a fault of the file: nothing
        // is written from a file that has one.
        if (!row.Valor) {
            throw UsageError(Format(Tr("%s: Use%d=1 marca a configuração %d, mas Value%d falta ou não é um número",
                                       "%s: Use%d=1 marks configuration %d, but Value%d is missing or not a number"),
                                    {file, n, n, n}));
        }
        // Checked before the cast, which would wrap silently: 65536 would become 0. The message
        // needs the full number, hence the wider type.
        if (*row.Valor < 0 || *row.Valor > 0xFFFF) {
            throw UsageError(
                Format(Tr("%s: Value%d=%d está fora da faixa 0 a 65535", "%s: Value%d=%d is outside 0 to 65535"),
                       {file, n, static_cast<long long>(*row.Valor)}));
        }
        a.value = static_cast<std::uint16_t>(*row.Valor);
        assignments.push_back(a);
    }
    // The loop ends before the first connection, so a fault in the file leaves all devices
    // unchanged.
    if (assignments.empty()) throw UsageError(unmarkedFileProblem(file));
    return writeToDevices(opts, addrs, assignments, permanent);
}

// The values of one row of the comparison as the table and JSON show them.
std::string valuesJson(const std::vector<LeituraFrota>& fleet, const LinhaComparacao& row)
{
    // Builds the object by hand, one member for each device in fleet order. row.Valores runs
    // parallel to `fleet`; a device without a value gives null, as in {"A": 12, "B": null}. The
    // labels are escaped because they become JSON strings.
    std::string json = "{";
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        if (i) json += ", ";
        json +=
            "\"" + JsonEscape(fleet[i].Rotulo) + "\": " + (row.Valores[i] ? std::to_string(*row.Valores[i]) : "null");
    }
    return json + "}";
}

Record compareRecord(const std::vector<LeituraFrota>& fleet, const LinhaComparacao& row)
{
    // Three fixed columns come first, then one for each device, with its label as both key and
    // heading. A missing value shows as "-", which keeps the columns aligned with `fleet`.
    Record r{TextField("mark", "", row.Diferem ? "*" : ""), NumberField("config", "Nº", row.Numero),
             TextField("name", "Nome", Translated(row.Nome))};
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        const auto& v = row.Valores[i];
        r.push_back(TextField(fleet[i].Rotulo, fleet[i].Rotulo,
                              v ? Format("%d (%.04x)", {static_cast<int>(*v), static_cast<int>(*v)}) : "-"));
    }
    return r;
}

// Reads the devices one after another into `fleet`, compares them, prints the comparison and
// reports the failed devices last. One failed device does not stop the others.
int runConfigCompare(const GlobalOptions& globalOpts, std::vector<std::string>& args)
{
    // Copied because a --format found among the command's own arguments replaces the global choice
    // for this run only.
    GlobalOptions opts = globalOpts;
    if (const auto format = TakeOption(args, "--format")) {
        if (*format == "table") {
            opts.format = OutputFormat::Table;
        } else if (*format == "json") {
            opts.format = OutputFormat::Json;
        } else if (*format == "csv") {
            opts.format = OutputFormat::Csv;
        } else {
            throw UsageError("invalid format \"" + *format + "\" (expected table, json or csv)");
        }
    }
    RejectUnknownOptions(args);
    if (args.empty()) throw UsageError("usage: config compare ADDR... [--format table|json|csv]");
    const std::vector<DeviceAddress> addrs = ParseDeviceAddresses(args);
    // The JSON names each device by its address, so an address given twice
    // would make two members of one name.
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Searches only the part of the list before `i`, so an address never matches itself. The
        // text as typed is compared, since that text becomes the label.
        if (std::find(args.begin(), args.begin() + static_cast<long>(i), args[i]) !=
            args.begin() + static_cast<long>(i))
            throw UsageError("address given twice: " + args[i]);
    }

    std::vector<LeituraFrota> fleet(addrs.size());
    for (std::size_t i = 0; i < addrs.size(); ++i) {
        // The label is set before connecting, so that a device that cannot be reached still has a
        // name in the output. `args` and `addrs` must stay in the same order.
        fleet[i].Rotulo = args[i];
        try {
            auto c = Connect(opts, addrs[i]);
            const std::string serial = c->LerNumSerie();
            EquipamentoConector device(*c);
            // Only the current value is handed to the comparison; the default that comes with it
            // is dropped.
            LerConfiguracoesFrota(
                device, serial, [&c](int n) { return c->LerConfiguracao(static_cast<std::uint16_t>(n)).Valor; },
                fleet[i]);
        } catch (const UsageError&) {
            throw;
        } catch (const std::exception& e) {
            // Kept in the device's own entry and reported after the comparison, while the loop
            // goes on to the next address.
            fleet[i].Erro = e.what();
        }
    }

    // The CSV text is produced whole from the fleet; the other two formats go through the rows of
    // CompararFrota.
    if (opts.format == OutputFormat::Csv) {
        std::cout << TextoCsvComparacao(fleet);
    } else {
        std::vector<Record> records;
        for (const LinhaComparacao& row : CompararFrota(fleet)) {
            if (opts.format == OutputFormat::Json) {
                // JSON is written one object to a line as the rows come, while table rows are
                // gathered and written together after the loop.
                std::cout << JsonObject({NumberField("config", "", row.Numero), TextField("name", "", Translated(row.Nome)),
                                         NestedField("values", "", "", valuesJson(fleet, row)),
                                         BoolField("differs", "", row.Diferem)})
                          << "\n";
            } else {
                records.push_back(compareRecord(fleet, row));
            }
        }
        if (opts.format == OutputFormat::Table) WriteRecords(std::cout, opts.format, records);
    }
    // Failures go to stderr after the results, so the data on stdout stays free of messages. One
    // failed device is enough for exit code 1, even though the others were printed.
    bool ok = true;
    for (const LeituraFrota& l : fleet) {
        if (!l.Falhou()) continue;
        std::cerr << Format("ERRO %s: %s", {l.Rotulo, l.Erro}) << "\n";
        ok = false;
    }
    return ok ? 0 : 1;
}

}  // namespace

// Each entry joins a command name, its usage line, its help text and its handler. The handlers
// expect the words of the name to be gone already: for "config get" args[0] is the address.
void RegisterConfigCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"config get", "config get ADDR [N...] [--explain]",
                   Tr("lê configurações (1..16 quando nenhum N é dado); --explain detalha cada valor",
                      "read configurations (1..16 when no N is given); --explain breaks each value down"),
                   runConfigGet});
    out.push_back({"config set", "config set ADDR... N=VALUE... [--permanent]",
                   Tr("altera configurações até o equipamento reiniciar, ou permanentemente",
                      "change configurations until the device restarts, or permanently"),
                   runConfigSet});
    out.push_back({"config save", "config save ADDR FILE [N...]",
                   Tr("guarda as configurações 1..16 num arquivo de configurações, marcando N... (todas quando "
                      "nenhuma) para carregar",
                      "store configurations 1..16 in a configuration file, marking N... (all when none) for loading"),
                   runConfigSave});
    out.push_back({"config load", "config load ADDR... FILE [--permanent]",
                   Tr("grava as configurações marcadas de um arquivo de configurações",
                      "write the marked configurations of a configuration file"),
                   runConfigLoad});
    out.push_back({"config compare", "config compare ADDR... [--format table|json|csv]",
                   Tr("lê as configurações 1..16 de vários equipamentos lado a lado; * marca uma configuração que "
                      "difere",
                      "read configurations 1..16 of several devices side by side; * marks a configuration that differs"),
                   runConfigCompare});
}

}  // namespace zeda::cli
