// firmware: the firmware update of one or several devices, one after the
// other, with the engine of the firmware window; each step is printed as it
// runs, the transfer as a progress bar.

#include <algorithm>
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
        return "em andamento";
    case ESTADO_CONCLUIDO:
        return "ok";
    default:
        return "FALHOU";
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
        if (etapa == ETAPA_ATUALIZAR_FIRMWARE && estado == ESTADO_CONCLUIDO) m_progress.Complete();
        std::string line = Format("  [%d] %s %s", {etapa, kStepCaptions[etapa], stateText(estado)});
        if (!texto.empty()) line += ": " + texto;
        m_progress.Say(line);
        if (etapa == ETAPA_ATUALIZAR_FIRMWARE && estado == ESTADO_EXECUTANDO) m_progress.Start("      enviado");
    }

    void NotificarProgresso(int maximo, int posicao) override
    {
        m_progress.Update(static_cast<std::uint64_t>(std::max(posicao, 0)),
                          static_cast<std::uint64_t>(std::max(maximo, 0)));
    }

    void Perguntar(std::shared_ptr<TPergunta> pergunta) override
    {
        if (m_answerYes) {
            m_progress.Say("  " + pergunta->Texto() + " sim (--yes)");
            pergunta->Responder(true);
            return;
        }
        std::lock_guard<std::mutex> g(m_lock);
        m_question = std::move(pergunta);
    }

    void NotificarFim(bool, const std::string&) override {}

    std::shared_ptr<TPergunta> TakeQuestion()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return std::move(m_question);
    }

private:
    ProgressLine& m_progress;
    const bool m_answerYes;
    std::mutex m_lock;
    std::shared_ptr<TPergunta> m_question;
};

struct Target {
    DeviceAddress addr;
    DeviceIdentity id;
};

// Runs the engine for one device; false when it failed or was aborted.
bool updateOne(const Target& t, const std::string& file, bool single, bool answerYes, ProgressLine& progress,
               int timeoutMs)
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
            const bool yes = AskYesNo("  " + question->Texto());
            question->Responder(yes);
        }
        if (StopRequested() && !aborting) {
            // As "Abortar": the run ends at the worker's next check; what
            // was done stays done.
            progress.Say("  aborting...");
            worker.Abortar();
            aborting = true;
        }
    }
    progress.Finish();
    const ResultadoAtualizacao r = worker.Resultado();
    const std::string who = AddressText(t.addr);
    if (!r.Concluida) {
        std::cerr << who << ": update aborted\n";
        return false;
    }
    if (r.Falhou) {
        std::cout << "  " << r.Mensagem << "\n";
        std::cerr << who << ": " << r.Mensagem << "\n";
        return false;
    }
    std::cout << "  Atualizado com sucesso. " << Format("Versão: %s", {r.Mensagem}) << "\n";
    return true;
}

int runFirmware(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const auto file = TakeOption(args, "--file");
    const bool yes = TakeSwitch(args, "--yes");
    const bool verbose = TakeSwitch(args, "--verbose");
    const auto tftpPort = TakeOption(args, "--tftp-port");
    RejectUnknownOptions(args);
    if (args.empty()) throw UsageError("usage: firmware ADDR... --file PATH [--yes] [--verbose]");
    if (!file || file->empty()) throw UsageError("Arquivo de firmware não foi carregado.");
    const std::vector<DeviceAddress> addrs = ParseDeviceAddresses(args);
    const std::string path = std::filesystem::absolute(*file).string();
    if (!std::ifstream(path, std::ios::binary) || std::filesystem::is_directory(path)) {
        throw UsageError(MensagemErroAtualizacao(ERRO_ABRIRARQUIVO) + ": " + path);
    }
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
            std::cerr << AddressText(addr) << ": " << e.what() << "\n";
            code = 1;
        }
    }
    if (targets.empty()) return 1;

    std::vector<EquipamentoFirmware> check;
    for (const auto& t : targets)
        check.push_back({t.id.serial, t.id.modelName, t.id.version});
    const std::string fileName = std::filesystem::path(path).filename().string();
    if (auto refusal = ConferirModeloFirmware(check, fileName)) {
        std::cerr << *refusal << "\n";
        return 1;
    }
    if (!yes) {
        if (!StdinIsTerminal()) {
            throw UsageError(std::string(kConfirmation) + " (standard input is not a terminal: answer with --yes)");
        }
        if (!AskYesNo(kConfirmation)) return 1;
    }

    ProgressLine progress(std::cout, StdoutIsTerminal());
    if (verbose) OuvirRegistroDriver([&progress](const std::string& line) { progress.Say("    | " + line); });
    const int count = static_cast<int>(targets.size());
    for (int i = 0; i < count && !StopRequested(); ++i) {
        const Target& t = targets[static_cast<std::size_t>(i)];
        std::cout << AddressText(t.addr) << ": " << DescribeDevice(t.id) << " - " << fileName;
        if (count > 1) std::cout << " (" << Format("%d de %d", {i + 1, count}) << ")";
        std::cout << "\n" << std::flush;
        if (!updateOne(t, path, count == 1, yes, progress, opts.timeoutMs)) code = 1;
    }
    OuvirRegistroDriver({});
    if (StopRequested()) code = 1;
    return code;
}

}  // namespace

void RegisterFirmwareCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"firmware", "firmware ADDR... --file PATH [--yes] [--verbose]",
                   "update the firmware of the devices one after the other, by the path each model needs; --yes "
                   "answers the confirmation and the engine's questions, --verbose shows the driver log",
                   runFirmware});
}

}  // namespace zeda::cli
