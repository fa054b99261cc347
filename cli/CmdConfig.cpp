// config get, set, save and load: the numbered configurations of a device,
// each run with this workstation as the device's server.

#include <algorithm>
#include <exception>
#include <functional>
#include <iostream>
#include <optional>

#include "app/ArquivoConfiguracoes.h"
#include "app/CatalogoConfiguracao.h"
#include "cli/Commands.h"
#include "cli/Explain.h"
#include "cli/Output.h"
#include "cli/Retry.h"
#include "cli/Session.h"
#include "protocol/RegistrosComando.h"
#include "support/Format.h"

namespace zeda::cli {
namespace {

constexpr int FIRST_CONFIG = 1;
constexpr int LAST_CONFIG = 16;

int parseConfigNumber(const std::string& text)
{
    return ParseNumber(text, "configuration number", 1, 65535);
}

std::string caption(int n)
{
    return Format("%.02d-%s", {n, NomeConfiguracao(n, JanelaCatalogo::Testes)});
}

struct ConfigRead {
    int number = 0;
    ValorConfiguracao value;
};

Record configRecord(const ConfigRead& c)
{
    return {
        NumberField("number", "Nº", c.number),
        TextField("name", "Nome", NomeConfiguracao(c.number, JanelaCatalogo::Testes)),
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
    std::exception_ptr failure;
    WithServerTakeover(c, serial, [&] {
        try {
            for (int n : numbers)
                out.push_back({n, c.LerConfiguracao(static_cast<std::uint16_t>(n))});
            if (also) also();
        } catch (const EComunicadorVTR1&) {
            failure = std::current_exception();
        }
    });
    return failure;
}

std::vector<int> allConfigs()
{
    std::vector<int> out;
    for (int n = FIRST_CONFIG; n <= LAST_CONFIG; ++n)
        out.push_back(n);
    return out;
}

int runConfigGet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const bool explain = TakeSwitch(args, "--explain");
    RejectUnknownOptions(args);
    if (args.empty()) throw UsageError("usage: config get ADDR [N...] [--explain]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    std::vector<int> numbers;
    for (std::size_t i = 1; i < args.size(); ++i)
        numbers.push_back(parseConfigNumber(args[i]));
    if (numbers.empty()) numbers = allConfigs();

    auto c = Connect(opts, addr);
    const std::string serial = c->LerNumSerie();
    std::vector<ConfigRead> read;
    int modelo = 0;
    std::string versao;
    std::exception_ptr failure = readConfigs(*c, serial, numbers, read, [&] {
        if (!explain) return;
        modelo = c->ModeloEquipamento();
        versao = c->Versao();
    });

    std::vector<Record> records;
    for (const auto& r : read)
        records.push_back(configRecord(r));
    if (explain && !failure) {
        std::vector<std::string> captions;
        std::vector<Explanation> explanations;
        for (const auto& r : read) {
            captions.push_back(caption(r.number));
            explanations.push_back(Explain(OpcoesConfiguracao(r.number, modelo, versao), r.value.Valor));
        }
        WriteExplainedRecords(std::cout, opts.format, std::move(records), captions, explanations);
    } else {
        WriteRecords(std::cout, opts.format, records);
    }
    if (failure) std::rethrow_exception(failure);
    return 0;
}

// A value to write, or why it cannot be written.
struct Assignment {
    int number = 0;
    std::optional<std::uint16_t> value;
    std::string problem;
};

// Writes the assignments to one device under one takeover, with the
// configurations window's log lines; false when anything failed.
bool writeConfigs(const GlobalOptions& opts, const DeviceAddress& addr, const std::vector<Assignment>& assignments,
                  std::uint16_t flags)
{
    std::string who = AddressText(addr);
    bool ok = true;
    try {
        // Nothing is written before the serial number is read: a time-out up
        // to there runs again from a fresh connection.
        auto c = WithRetries(opts, [&] {
            auto conector = Connect(opts, addr);
            who = conector->LerNumSerie();
            return conector;
        });
        WithServerTakeover(*c, who, [&] {
            for (const auto& a : assignments) {
                try {
                    if (!a.value) throw EComunicadorVTR1(a.problem);
                    SynchroniseBefore(opts, *c, 5, 11);
                    c->AlterarConfiguracao(static_cast<std::uint16_t>(a.number), *a.value, flags);
                    std::cout << Format("%s: alterou config. %d: valor %d (%.04x)",
                                        {who, a.number, static_cast<int>(*a.value), static_cast<int>(*a.value)})
                              << "\n";
                } catch (const EComunicadorVTR1& e) {
                    std::cerr << Format("ERRO %s alterando config. %d: %s", {who, a.number, std::string(e.what())})
                              << "\n";
                    ok = false;
                }
            }
        });
    } catch (const UsageError&) {
        throw;
    } catch (const std::exception& e) {
        std::cerr << Format("ERRO %s: %s", {who, std::string(e.what())}) << "\n";
        ok = false;
    }
    return ok;
}

int writeToDevices(const GlobalOptions& opts, const std::vector<DeviceAddress>& addrs,
                   const std::vector<Assignment>& assignments, bool permanent)
{
    const std::uint16_t flags = permanent ? FLAG_PERMANENTE : FLAG_ATE_REINICIAR;
    bool ok = true;
    for (const auto& addr : addrs)
        ok = writeConfigs(opts, addr, assignments, flags) && ok;
    if (ok) return 0;
    std::cerr << "Houve erros na atualização.\n";
    return 1;
}

int runConfigSet(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const bool permanent = TakeSwitch(args, "--permanent");
    RejectUnknownOptions(args);
    std::vector<std::string> addresses;
    std::vector<Assignment> assignments;
    for (const auto& a : args) {
        auto eq = a.find('=');
        if (eq == std::string::npos) {
            addresses.push_back(a);
            continue;
        }
        Assignment as;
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
        marked.push_back(ParseNumber(args[i], "configuration number", FIRST_CONFIG, LAST_CONFIG));
    }
    if (marked.empty()) marked = allConfigs();

    auto c = Connect(opts, addr);
    const std::string serial = c->LerNumSerie();
    std::vector<ConfigRead> read;
    if (std::exception_ptr failure = readConfigs(*c, serial, allConfigs(), read)) std::rethrow_exception(failure);

    ConfiguracoesArquivo configs;
    for (const auto& r : read) {
        ConfiguracaoArquivo& row = configs[static_cast<std::size_t>(r.number - 1)];
        row.Valor = r.value.Valor;
        row.Usar = std::find(marked.begin(), marked.end(), r.number) != marked.end();
    }
    SalvarArquivoConfiguracoes(file, configs);
    std::cout << Format("%s: configurações salvas em %s", {serial, file}) << "\n";
    return 0;
}

int runConfigLoad(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const bool permanent = TakeSwitch(args, "--permanent");
    RejectUnknownOptions(args);
    if (args.size() < 2) throw UsageError("usage: config load ADDR... FILE [--permanent]");
    const std::string file = args.back();
    args.pop_back();
    const std::vector<DeviceAddress> addrs = ParseDeviceAddresses(args);

    const ConfiguracoesArquivo configs = CarregarArquivoConfiguracoes(file);
    std::vector<Assignment> assignments;
    for (int n = FIRST_CONFIG; n <= LAST_CONFIG; ++n) {
        const ConfiguracaoArquivo& row = configs[static_cast<std::size_t>(n - 1)];
        if (!row.Usar) continue;
        Assignment a;
        a.number = n;
        if (!row.Valor) {
            a.problem = Format("Value%d ausente em %s", {n, file});
        } else if (*row.Valor < 0 || *row.Valor > 0xFFFF) {
            a.problem = Format("Value%d fora da faixa 0 a 65535 em %s", {n, file});
        } else {
            a.value = static_cast<std::uint16_t>(*row.Valor);
        }
        assignments.push_back(a);
    }
    if (assignments.empty()) {
        std::cerr << "Marque pelo menos uma configuração para alterar.\n";
        return 1;
    }
    return writeToDevices(opts, addrs, assignments, permanent);
}

}  // namespace

void RegisterConfigCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"config get", "config get ADDR [N...] [--explain]",
                   "read configurations (1..16 when no N is given); --explain breaks each value down", runConfigGet});
    out.push_back({"config set", "config set ADDR... N=VALUE... [--permanent]",
                   "change configurations until the device restarts, or permanently", runConfigSet});
    out.push_back({"config save", "config save ADDR FILE [N...]",
                   "store configurations 1..16 in a configuration file, marking N... (all when none) for loading",
                   runConfigSave});
    out.push_back({"config load", "config load ADDR... FILE [--permanent]",
                   "write the marked configurations of a configuration file", runConfigLoad});
}

}  // namespace zeda::cli
