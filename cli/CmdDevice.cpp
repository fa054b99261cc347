// info, status, sensors, turnstile and restart.

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <optional>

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

// Lists the numbers of the set bits from `first` to `last` inclusive, separated by spaces. The
// word 0x05 over 0 to 23 gives "0 2", and no set bit gives an empty text. `last` must stay below
// 32, the width of the shifted value.
std::string bitList(std::uint32_t word, int first, int last)
{
    std::string out;
    for (int n = first; n <= last; ++n) {
        if (word & (1u << n)) out += (out.empty() ? "" : " ") + std::to_string(n);
    }
    return out;
}

// Makes all its reads before building the record, so a failure on the way prints nothing and no
// half-filled record appears.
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
    // Codes are given both as numbers and as names, so a script can rely on the number while a
    // reader sees the name.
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

// Takes both options out before the operands are counted; otherwise the mask's value would count
// as a third operand.
int runStatus(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const bool explain = TakeSwitch(args, "--explain");
    const auto mask = TakeOption(args, "--mask");
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: status ADDR N [--mask M] [--explain]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const int n = ParseNumber(args[1], "status number", 1, 4);
    // Without --mask the device is sent 0. The number may be hexadecimal, which suits a bit mask:
    // "0xFF" is 255.
    const int m = mask ? ParseNumber(*mask, "status mask", 0, 65535) : 0;
    auto c = Connect(opts, addr);
    const std::uint16_t value = c->LerStatus(static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(m));
    Record r = {NumberField("number", "Status", n), NumberField("value", "Valor", value),
                HexField("hex", "Hexa", value)};
    if (!explain) {
        WriteRecords(std::cout, opts.format, {r});
        return 0;
    }
    // The version is needed only to choose the explanation for this status word, so the plain form
    // returns before asking for it.
    const std::string versao = c->Versao();
    // There is one record, so there is one caption and one explanation; the lists must stay equal
    // in length.
    WriteExplainedRecords(std::cout, opts.format, {r}, {"Status " + std::to_string(n)},
                          {Explain(OpcoesStatus(n, versao), value)});
    return 0;
}

Record sensorRecord(const LeituraSensores& s)
{
    // Six hexadecimal digits cover the 24 inputs, bits 0 to 23. Outputs are listed from bit 1, so
    // bit 0 shows in the hexadecimal word but not in the list. watchLine picks these fields by
    // position, so their order must not change without it.
    return {HexField("inputs", "Entradas", s.Entradas, 6),
            TextField("active_inputs", "Sensores ativos", bitList(s.Entradas, 0, 23)),
            HexField("outputs", "Saídas", s.Saidas, 4),
            TextField("active_outputs", "Dispositivos ligados", bitList(s.Saidas, 1, 8))};
}

std::string clockText()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // The remainder after whole seconds: a count ending in 123 gives ".123". It comes from the
    // same clock reading as the seconds above, so the two parts belong together.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    // "HH:MM:SS.mmm" takes 12 characters and the terminator, which fits the 16.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ms));
    return text;
}

// One line of the watch: JSON and CSV as the records are written elsewhere,
// the table form as "time  inputs [active]  outputs [active]".
std::string watchLine(OutputFormat format, const LeituraSensores& s, bool& headerDone)
{
    Record r = sensorRecord(s);
    // Putting the time first moves the sensor fields up by one: inputs become r[1], their list
    // r[2], outputs r[3] and their list r[4]. The table form below relies on these positions.
    r.insert(r.begin(), TextField("time", "Hora", clockText()));
    if (format == OutputFormat::Json) return JsonObject(r) + "\n";
    std::string text;
    if (format == OutputFormat::Csv) {
        // The flag belongs to the caller and lives as long as the watch, so the heading is written
        // before the first line only.
        if (!headerDone) {
            for (std::size_t i = 0; i < r.size(); ++i)
                text += (i ? "," : "") + r[i].key;
            text += "\n";
        }
        headerDone = true;
        // The fields can be joined without quotes: the time, the hexadecimal words and the lists
        // separated by spaces contain no commas.
        for (std::size_t i = 0; i < r.size(); ++i)
            text += (i ? "," : "") + r[i].text;
        return text + "\n";
    }
    // An empty list shows as "[-]", so a line always has something between its brackets.
    auto list = [](const std::string& bits) { return "[" + (bits.empty() ? std::string("-") : bits) + "]"; };
    return r[0].text + "  " + Tr("entradas", "inputs") + " " + r[1].text + " " + list(r[2].text) + "  " +
           Tr("saídas", "outputs") + " " + r[3].text + " " + list(r[4].text) + "\n";
}

// Reads every 500 ms (50 with --fast) and prints a line whenever the inputs
// or outputs change, the first reading included; stops on Ctrl-C, after
// --count lines or after --seconds. A failed read is reported once and the
// reading goes on; the run fails when the last read failed.
int watchSensors(const GlobalOptions& opts, const DeviceAddress& addr, bool fast, int count, int seconds)
{
    // Installed before connecting, so that a Ctrl-C during the connection is already noted when
    // the loop first looks.
    InstallStopHandler();
    auto c = Connect(opts, addr);
    const auto interval = std::chrono::milliseconds(fast ? 50 : 500);
    // The steady clock measures the run, so setting the system time does not lengthen or shorten
    // --seconds.
    const auto start = std::chrono::steady_clock::now();
    std::optional<LeituraSensores> last;
    bool failing = false;
    bool headerDone = false;
    int lines = 0;
    while (!StopRequested()) {
        try {
            const LeituraSensores s = c->LerSensores();
            failing = false;
            // Compares with the last printed reading; `last` starts empty, which makes the first
            // reading print. Failed reads leave it alone, so after a gap a line appears only if
            // the state differs. A change that reverts between two readings goes unseen.
            if (!last || !(*last == s)) {
                // Flushed line by line, so a program reading from a pipe sees each change at once.
                std::cout << watchLine(opts.format, s, headerDone) << std::flush;
                last = s;
                // A count of 0 means no limit. Printed lines are counted, not readings, so the
                // watch may run long while nothing changes.
                if (count > 0 && ++lines >= count) break;
            }
        } catch (const EComunicadorVTR1& e) {
            // Only the first failure in a row is reported; a successful read clears the flag, so a
            // later failure is reported anew.
            if (!failing) std::cerr << AddressText(addr) << ": " << e.what() << "\n";
            failing = true;
        }
        // Checked after the reading, so at least one attempt is made however short the time. The
        // watch ends with the first reading at or after the limit and may overrun it by about one
        // interval.
        if (seconds > 0 && std::chrono::steady_clock::now() - start >= std::chrono::seconds(seconds)) break;
        SleepUnlessStopped(interval);
    }
    return failing ? 1 : 0;
}

int runSensors(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const bool watch = TakeSwitch(args, "--watch");
    const bool fast = TakeSwitch(args, "--fast");
    const auto count = TakeOption(args, "--count");
    const auto seconds = TakeOption(args, "--seconds");
    RejectUnknownOptions(args);
    const char* usage = "usage: sensors ADDR [--watch [--fast] [--count N] [--seconds N]]";
    if (args.size() != 1) throw UsageError(usage);
    // The other three options only mean something to the watch, so without --watch they are an
    // error and are not silently ignored.
    if (!watch && (fast || count || seconds)) throw UsageError(usage);
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    if (watch) {
        // 0 stands for "not given" and cannot be typed, because the accepted ranges start at 1.
        // The upper limit for seconds is 365 days, 31536000, which still fits an int.
        return watchSensors(opts, addr, fast, count ? ParseInt(*count, "count", 1, 1000000000) : 0,
                            seconds ? ParseInt(*seconds, "seconds", 1, 86400 * 365) : 0);
    }
    auto c = Connect(opts, addr);
    WriteRecords(std::cout, opts.format, {sensorRecord(c->LerSensores())});
    return 0;
}

int runTurnstile(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const auto reset = TakeOption(args, "--reset");
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: turnstile ADDR [--reset FLAGS]");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    // The limit 0x1F admits the five flags of the help text together: 1 + 2 + 4 + 8 + 16 = 31.
    // Without --reset the report is read with flags 0.
    const int flags = reset ? ParseNumber(*reset, "reset flags", 0, 0x1F) : 0;
    auto c = Connect(opts, addr);
    // The model must be asked first, since an empty report could not be told from a turnstile with
    // no passages. The result is exit code 1 and not a usage error, because the command line
    // itself was correct.
    if (c->ModeloEquipamento() == MODEL_WITHOUT_TURNSTILE) {
        // The session layer answers an empty report for it; that is no report.
        std::cerr << AddressText(addr) << ": "
                  << Format(Tr("o %s não tem catraca", "the %s has no turnstile"),
                            {NomeModelo(MODEL_WITHOUT_TURNSTILE)})
                  << "\n";
        return 1;
    }
    // Reading and clearing are one request: the flags travel with the read of the report.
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
    // The lambda runs once for each device, and ForEachDevice gives the exit code. The line saying
    // the device restarted is printed only when the call before it returned without throwing.
    return ForEachDevice(opts, ParseDeviceAddresses(args), [&](TConectorVTR1& c, const DeviceAddress& addr) {
        SynchroniseBefore(opts, c, 5, 37);
        c.ReiniciarEquipamento();
        std::cout << AddressText(addr) << ": " << Tr("equipamento reiniciado", "device restarted") << "\n";
    });
}

}  // namespace

// The usage lines here repeat the texts in the handlers' usage errors, so a change to a command's
// arguments has to be made in both places.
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
    out.push_back({"sensors", "sensors ADDR [--watch [--fast] [--count N] [--seconds N]]",
                   Tr("lê os sensores de entrada (0..23) e as saídas (1..8); --watch lê a cada 500 ms (50 com "
                      "--fast) e escreve uma linha a cada mudança até Ctrl-C, N linhas ou N segundos",
                      "read the input sensors (0..23) and the outputs (1..8); --watch reads every 500 ms (50 with "
                      "--fast) and prints a line on every change until Ctrl-C, N lines or N seconds"),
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
