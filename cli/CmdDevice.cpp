// info, status, sensors, turnstile and restart.

#include <iostream>

#include "app/CatalogoConfiguracao.h"
#include "app/ColunasEquipamento.h"
#include "app/FormasTexto.h"
#include "cli/Commands.h"
#include "cli/Explain.h"
#include "cli/Language.h"
#include "cli/Output.h"
#include "cli/Retry.h"
#include "cli/Session.h"
#include "support/Format.h"

namespace zeda::cli {
namespace {

// The ORIM40 has no turnstile report.
constexpr int MODEL_WITHOUT_TURNSTILE = 4;

std::string bitList(std::uint32_t word, int first, int last)
{
    std::string out;
    for (int n = first; n <= last; ++n) {
        if (word & (1u << n)) out += (out.empty() ? "" : " ") + std::to_string(n);
    }
    return out;
}

int runInfo(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: info ADDR");
    auto c = Connect(opts, ParseDeviceAddress(args[0]));
    const std::string versao = c->LerVersao();
    const std::string serial = c->LerNumSerie();
    const InfoEquipamento id = c->LerInformacoes();
    const ConfigIP rede = c->LerConfigIP();
    const int display = c->TipoDisplay();
    const int mode = c->ModoOperacao();
    Record r = {
        TextField("serial", "Nº Série", serial),
        TextField("version", "Versão", versao),
        NumberField("model", "Modelo", id.Modelo),
        TextField("model_name", "Tipo", NomeModelo(id.Modelo)),
        NumberField("hw_version", "Vs.Hw.", id.VersaoHardware),
        NumberField("bl_version", "Vs.BL", id.VersaoBootLoader),
        NumberField("cpu", "CPU", id.CPU),
        TextField("cpu_name", "Processador", NomeCPU(id.CPU)),
        TextField("mac", "MAC", FormatarMAC(rede.MAC)),
        TextField("ip", "IP", IPParaTexto(rede.IP)),
        TextField("mask", "NetMask", IPParaTexto(rede.Mascara)),
        TextField("gateway", "Gateway", TextoIPv4(rede.Gateway, true)),
        TextField("server", "Servidor", IPParaTexto(rede.IPServidor)),
        TextField("server_mac", "MAC servidor", FormatarMAC(rede.MACServidor)),
        NumberField("display_kind", "Display", display),
        NumberField("mode", "Modo", mode),
        TextField("mode_name", "Nome do modo", ModeName(mode)),
    };
    if (opts.format == OutputFormat::Table) {
        // One device: a list of names and values reads better than one wide row.
        WriteNameValueLines(std::cout, r);
    } else {
        WriteRecords(std::cout, opts.format, {r});
    }
    return 0;
}

int runStatus(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const bool explain = TakeSwitch(args, "--explain");
    const auto mask = TakeOption(args, "--mask");
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: status ADDR N [--mask M] [--explain]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const int n = ParseNumber(args[1], "status number", 1, 4);
    const int m = mask ? ParseNumber(*mask, "status mask", 0, 65535) : 0;
    auto c = Connect(opts, addr);
    const std::uint16_t value = c->LerStatus(static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(m));
    Record r = {NumberField("number", "Status", n), NumberField("value", "Valor", value),
                HexField("hex", "Hexa", value)};
    if (!explain) {
        WriteRecords(std::cout, opts.format, {r});
        return 0;
    }
    const std::string versao = c->Versao();
    WriteExplainedRecords(std::cout, opts.format, {r}, {"Status " + std::to_string(n)},
                          {Explain(OpcoesStatus(n, versao), value)});
    return 0;
}

int runSensors(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: sensors ADDR");
    auto c = Connect(opts, ParseDeviceAddress(args[0]));
    const LeituraSensores s = c->LerSensores();
    WriteRecords(std::cout, opts.format,
                 {{HexField("inputs", "Entradas", s.Entradas, 6),
                   TextField("active_inputs", "Sensores ativos", bitList(s.Entradas, 0, 23)),
                   HexField("outputs", "Saídas", s.Saidas, 4),
                   TextField("active_outputs", "Dispositivos ligados", bitList(s.Saidas, 1, 8))}});
    return 0;
}

int runTurnstile(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const auto reset = TakeOption(args, "--reset");
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: turnstile ADDR [--reset FLAGS]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const int flags = reset ? ParseNumber(*reset, "reset flags", 0, 0x1F) : 0;
    auto c = Connect(opts, addr);
    if (c->ModeloEquipamento() == MODEL_WITHOUT_TURNSTILE) {
        // The session layer answers an empty report for it; that is no report.
        std::cerr << AddressText(addr) << ": "
                  << Format(Tr("o %s não tem catraca", "the %s has no turnstile"),
                            {NomeModelo(MODEL_WITHOUT_TURNSTILE)})
                  << "\n";
        return 1;
    }
    const RelatorioCatraca t = c->LerRelatorioCatraca(static_cast<std::uint16_t>(flags));
    WriteRecords(
        std::cout, opts.format,
        {{NumberField("first_word", "Palavra", t.PrimeiraPalavra), HexField("status", "Status", t.Status),
          NumberField("passages1", "Passagens 1", t.Passagens1), NumberField("passages2", "Passagens 2", t.Passagens2),
          NumberField("unauthorised1", "Não autorizadas 1", t.NaoAutorizadas1),
          NumberField("unauthorised2", "Não autorizadas 2", t.NaoAutorizadas2),
          HexField("sensors", "Sensores", t.Sensores, 2)}});
    return 0;
}

int runRestart(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.empty()) throw UsageError("usage: restart ADDR...");
    return ForEachDevice(opts, ParseDeviceAddresses(args), [&](TConectorVTR1& c, const DeviceAddress& addr) {
        SynchroniseBefore(opts, c, 5, 37);
        c.ReiniciarEquipamento();
        std::cout << AddressText(addr) << ": " << Tr("equipamento reiniciado", "device restarted") << "\n";
    });
}

}  // namespace

void RegisterDeviceCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"info", "info ADDR",
                   Tr("versão, número de série, identificação, rede, modelo, tipo de display e modo de operação",
                      "version, serial number, identity, network settings, model, display kind and operating mode"),
                   runInfo});
    out.push_back({"status", "status ADDR N [--mask M] [--explain]",
                   Tr("lê a palavra de status N (1..4); --explain detalha as palavras 2 e 4",
                      "read status word N (1..4); --explain breaks words 2 and 4 down"),
                   runStatus});
    out.push_back({"sensors", "sensors ADDR",
                   Tr("lê os sensores de entrada (0..23) e as saídas (1..8)",
                      "read the input sensors (0..23) and the outputs (1..8)"),
                   runSensors});
    out.push_back({"turnstile", "turnstile ADDR [--reset FLAGS]",
                   Tr("relatório da catraca; FLAGS zeram 1 passagens sent. 1, 2 passagens sent. 2, 4 e 8 as não "
                      "autorizadas, 0x10 o status",
                      "turnstile report; FLAGS clear 1 passages dir. 1, 2 passages dir. 2, 4 and 8 the unauthorised "
                      "ones, 0x10 the status"),
                   runTurnstile});
    out.push_back({"restart", "restart ADDR...", Tr("reinicia os equipamentos", "restart the devices"), runRestart});
}

}  // namespace zeda::cli
