// firmware: the firmware update of one or several devices, one after the
// other, with the engine of the firmware window; each step is printed as it
// runs, the transfer as a progress bar, and each device's result as the engine
// found it (updated, unchanged, failed or aborted, with the versions before
// and after, and what brings the device back when the run could not).

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>

#include "app/CodigosAtualizacao.h"
#include "app/ConferenciaFirmware.h"
#include "app/DriverEquipamento.h"
#include "app/RegistroDriver.h"
#include "app/TThreadAtualizacao.h"
#include "cli/Commands.h"
#include "cli/DeviceIdentity.h"
#include "cli/Language.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "cli/Terminal.h"
#include "support/Format.h"

namespace zeda::cli {
namespace {

const char* const kConfirmation = "Tem certeza que quer atualizar o firmware dos equipamentos selecionados?";

// The captions of the firmware window's six step lines.
const char* const kStepCaptions[NUMERO_ETAPAS] = {
    "Iniciando comunicação com o equipamento...",
    "Salvando configurações...",
    "Invocando bootloader...",
    "Atualizando firmware...",
    "Resetando o equipamento...",
    "Restaurando configurações...",
};

std::string stateText(int state)
{
    switch (state) {
    case ESTADO_EXECUTANDO:
        return Tr("em andamento", "running");
    case ESTADO_CONCLUIDO:
        return "ok";
    default:
        return Tr("FALHOU", "FAILED");
    }
}

// Prints what the engine reports. The steps and the end come from the
// worker's thread, the block path's progress from the listener thread; the
// question is handed to the main thread, which owns the terminal.
class ConsoleObserver final : public IObservadorAtualizacao {
public:
    ConsoleObserver(ProgressLine& progress, bool answerYes) : m_progress(progress), m_answerYes(answerYes) {}

    void NotificarEtapa(int etapa, int estado, const std::string& texto) override
    {
        if (etapa < 0 || etapa >= NUMERO_ETAPAS) return;
        // After "aborting..." the bar is never shown full.
        if (etapa == ETAPA_ATUALIZAR_FIRMWARE && estado == ESTADO_CONCLUIDO && !m_aborting) m_progress.Complete();
        std::string line = Format("  [%d] %s %s", {etapa, Translated(kStepCaptions[etapa]), stateText(estado)});
        if (!texto.empty()) line += ": " + Translated(texto);
        m_progress.Say(line);
        if (etapa == ETAPA_ATUALIZAR_FIRMWARE && estado == ESTADO_EXECUTANDO)
            m_progress.Start(Tr("      enviado", "      sent"));
    }

    void NotificarProgresso(int maximo, int posicao) override
    {
        m_progress.Update(static_cast<std::uint64_t>(std::max(posicao, 0)),
                          static_cast<std::uint64_t>(std::max(maximo, 0)));
    }

    void Perguntar(std::shared_ptr<TPergunta> pergunta) override
    {
        if (m_answerYes) {
            m_progress.Say("  " + Translated(pergunta->Texto()) + Tr(" sim (--yes)", " yes (--yes)"));
            pergunta->Responder(true);
            return;
        }
        std::lock_guard<std::mutex> g(m_lock);
        m_question = std::move(pergunta);
    }

    void NotificarFim(bool, const std::string&) override {}

    void Aborting() { m_aborting = true; }

    std::shared_ptr<TPergunta> TakeQuestion()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return std::move(m_question);
    }

private:
    ProgressLine& m_progress;
    const bool m_answerYes;
    std::atomic<bool> m_aborting{false};
    std::mutex m_lock;
    std::shared_ptr<TPergunta> m_question;
};

struct Target {
    DeviceAddress addr;
    DeviceIdentity id;
};

struct Outcome {
    const Target* target = nullptr;
    ResultadoAtualizacao result;
};

// Runs the engine for one device.
ResultadoAtualizacao updateOne(const Target& t, const std::string& file, bool single, bool answerYes,
                               ProgressLine& progress, int timeoutMs)
{
    ParametrosAtualizacao p;
    p.Timeout = timeoutMs;
    p.NumSerie = t.id.serial;
    p.IP = t.addr.ip;
    p.Porta = t.addr.port;
    p.ArquivoFirmware = file;
    p.FamiliaTFTP = EhFamiliaTFTP(t.id.modelName);
    p.FamiliaArquivos = EhFamiliaArquivos(t.id.modelName);
    p.MostrarSucesso = single;
    // A device that answered only from its boot loader is updated from there
    // (its configurations cannot be read); `bootloader leave` first gives its
    // application a chance to start.
    p.EmBootLoader = t.id.bootLoader;

    ConsoleObserver observer(progress, answerYes);
    TThreadAtualizacao worker(p, observer);
    worker.Iniciar();
    bool aborting = false;
    while (!worker.AguardarFim(std::chrono::milliseconds(100))) {
        if (auto question = observer.TakeQuestion()) {
            progress.Finish();
            const bool yes = AskYesNo("  " + Translated(question->Texto()));
            question->Responder(yes);
        }
        if (StopRequested() && !aborting) {
            // As "Abortar": the run ends at the worker's next check; what
            // was done stays done.
            observer.Aborting();
            progress.Say(Tr("  interrompendo...", "  aborting..."));
            worker.Abortar();
            aborting = true;
        }
    }
    progress.Finish();
    return worker.Resultado();
}

// The result's text, one line per sentence, each indented.
std::string indented(const std::string& text)
{
    std::string out = "  ";
    for (char c : text)
        out += c == '\n' ? std::string("\n  ") : std::string(1, c);
    return out;
}

// The result's text on one line, for the "ADDR: message" line on stderr.
std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Prints one device's result; true when it counts as done.
bool reportOne(const Outcome& o, bool allowSameVersion, std::ostream& lines)
{
    const ResultadoAtualizacao& r = o.result;
    const std::string who = AddressText(o.target->addr);
    switch (r.Desfecho) {
    case DesfechoAtualizacao::Atualizado:
        lines << "  " << Translated("Atualizado com sucesso.") << " " << Format(Tr("Versão: %s", "Version: %s"), {r.VersaoDepois})
              << "\n";
        // What the run could not finish (a server to restore) follows the version.
        if (const auto rest = r.Mensagem.find('\n'); rest != std::string::npos)
            lines << indented(Translated(r.Mensagem.substr(rest + 1))) << "\n";
        return true;
    case DesfechoAtualizacao::Inalterado:
        // Flashing the same version again is a legitimate repair, when asked for.
        lines << indented(Translated(r.Mensagem)) << "\n";
        if (allowSameVersion) return true;
        std::cerr << who << ": " << oneLine(Translated(r.Mensagem))
                  << Tr(" (--allow-same-version o aceita)", " (--allow-same-version accepts it)") << "\n";
        return false;
    case DesfechoAtualizacao::Falhou:
    case DesfechoAtualizacao::Abortado:
        break;
    }
    lines << indented(Translated(r.Mensagem)) << "\n";
    std::cerr << who << ": " << oneLine(Translated(r.Mensagem)) << "\n";
    return false;
}

Field optionalText(const std::string& key, const std::string& header, const std::string& text)
{
    return text.empty() ? NestedField(key, header, "", "null") : TextField(key, header, text);
}

Record outcomeRecord(const Outcome& o)
{
    const ResultadoAtualizacao& r = o.result;
    std::string commands = "[";
    for (const std::string& c : r.Recuperacao)
        commands += (commands.size() > 1 ? "," : "") + std::string("\"") + JsonEscape(c) + "\"";
    commands += "]";
    std::string commandsText;
    for (const std::string& c : r.Recuperacao)
        commandsText += (commandsText.empty() ? "" : "; ") + c;
    return {TextField("address", "ADDRESS", AddressText(o.target->addr)),
            TextField("serial", "SERIAL", o.target->id.serial),
            TextField("model", "MODEL", o.target->id.modelName),
            optionalText("version_before", "BEFORE", r.VersaoAntes),
            optionalText("version_after", "AFTER", r.VersaoDepois),
            TextField("result", "RESULT", std::string(NomeDesfecho(r.Desfecho))),
            NumberField("step", "STEP", r.Etapa),
            TextField("message", "MESSAGE", Translated(r.Mensagem)),
            BoolField("server_blanked", "SERVER BLANKED", r.ServidorRetirado),
            BoolField("server_restored", "SERVER RESTORED", r.ServidorDevolvido),
            BoolField("in_boot_loader", "IN BOOT LOADER", r.ForaDaAplicacao),
            NestedField("recovery", "RECOVERY", commandsText, commands)};
}

int runFirmware(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const auto file = TakeOption(args, "--file");
    const bool yes = TakeSwitch(args, "--yes");
    const bool verbose = TakeSwitch(args, "--verbose");
    const bool allowSameVersion = TakeSwitch(args, "--allow-same-version");
    const auto tftpPort = TakeOption(args, "--tftp-port");
    RejectUnknownOptions(args);
    if (args.empty())
        throw UsageError("usage: firmware ADDR... --file PATH [--yes] [--verbose] [--allow-same-version]");
    if (!file || file->empty()) throw UsageError("Arquivo de firmware não foi carregado.");
    const std::vector<DeviceAddress> addrs = ParseDeviceAddresses(args);
    const std::string path = std::filesystem::absolute(*file).string();
    // Read whole and judged before any device is asked anything; the limits
    // of each device's path follow once the devices are known.
    if (auto problem = LerArquivoFirmware(path, CaminhoFirmware::Arquivo).Erro) throw UsageError(*problem);
    if (tftpPort) DefinirPortaTFTP(ParsePort(*tftpPort));
    InstallStopHandler();
    if (opts.passwordGiven) DefinirSenhaEquipamento(opts.password);

    // Who the devices are, before anything is changed on any of them.
    int code = 0;
    std::vector<Target> targets;
    for (const auto& addr : addrs) {
        try {
            targets.push_back({addr, IdentifyDevice(opts, addr)});
        } catch (const EComunicadorVTR1& e) {
            std::cerr << AddressText(addr) << ": " << Translated(e.what()) << "\n";
            code = 1;
        }
    }
    if (targets.empty()) return 1;

    std::vector<EquipamentoFirmware> check;
    for (const auto& t : targets)
        check.push_back({t.id.serial, t.id.modelName, t.id.version});
    const std::string fileName = std::filesystem::path(path).filename().string();
    if (auto refusal = ConferirModeloFirmware(check, fileName)) {
        std::cerr << Translated(*refusal) << "\n";
        return 1;
    }
    for (const auto& t : targets) {
        const CaminhoFirmware via =
            CaminhoFirmwarePorFamilia(EhFamiliaTFTP(t.id.modelName), EhFamiliaArquivos(t.id.modelName));
        if (auto problem = LerArquivoFirmware(path, via).Erro)
            throw UsageError(AddressText(t.addr) + " (" + t.id.modelName + "): " + *problem);
    }
    if (!yes) {
        if (!StdinIsTerminal()) {
            throw UsageError(Translated(kConfirmation) + Tr(" (a entrada padrão não é um terminal: responda com --yes)",
                                                            " (standard input is not a terminal: answer with --yes)"));
        }
        if (!AskYesNo(Translated(kConfirmation))) return 1;
    }

    // With JSON on stdout, the steps go to stderr.
    const bool json = opts.format == OutputFormat::Json;
    std::ostream& lines = json ? std::cerr : std::cout;
    ProgressLine progress(lines, json ? false : StdoutIsTerminal());
    if (verbose) OuvirRegistroDriver([&progress](const std::string& line) { progress.Say("    | " + line); });
    const int count = static_cast<int>(targets.size());
    std::vector<Outcome> outcomes;
    for (int i = 0; i < count && !StopRequested(); ++i) {
        const Target& t = targets[static_cast<std::size_t>(i)];
        lines << AddressText(t.addr) << ": " << DescribeDevice(t.id) << " - " << fileName;
        if (count > 1) lines << " (" << Format(Tr("%d de %d", "%d of %d"), {i + 1, count}) << ")";
        lines << "\n" << std::flush;
        outcomes.push_back({&t, updateOne(t, path, count == 1, yes, progress, opts.timeoutMs)});
        if (!reportOne(outcomes.back(), allowSameVersion, lines)) code = 1;
    }
    OuvirRegistroDriver({});
    if (json) {
        std::vector<Record> records;
        for (const Outcome& o : outcomes)
            records.push_back(outcomeRecord(o));
        std::cout << JsonArray(records) << "\n";
    }
    if (StopRequested()) code = 1;
    return code;
}

}  // namespace

void RegisterFirmwareCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"firmware", "firmware ADDR... --file PATH [--yes] [--verbose] [--allow-same-version]",
                   "update the firmware of the devices one after the other, by the path each model needs; --yes "
                   "answers the confirmation and the engine's questions, --verbose shows the driver log; a device "
                   "that comes back with the version it had fails the run unless --allow-same-version; "
                   "--format json gives each device's versions before and after, result, step and message",
                   runFirmware});
}

}  // namespace zeda::cli
