// bootloader enter, bootloader leave, reset and restore: the main window's
// maintenance actions on one device, run by the driver routines.

#include <iostream>
#include <optional>

#include "app/ArquivoConfigEquipamento.h"
#include "app/DriverEquipamento.h"
#include "app/FormasTexto.h"
#include "app/RegistroDriver.h"
#include "cli/Commands.h"
#include "cli/Language.h"
#include "cli/DeviceFailure.h"
#include "cli/DeviceIdentity.h"
#include "cli/Session.h"
#include "protocol/TConectorBootLoader.h"
#include "support/Format.h"

namespace zeda::cli {
namespace {

constexpr int RESTORE_ATTEMPTS = 3;
constexpr int SERVER_ATTEMPTS = 10;

// Common start of the routines' commands: one address, the driver log shown
// with --verbose, the password handed to the routines' fallback key rule.
struct RoutineArgs {
    DeviceAddress addr;
    bool verbose = false;
};

RoutineArgs takeRoutineArgs(const GlobalOptions& opts, std::vector<std::string>& args, const std::string& usage)
{
    RoutineArgs r;
    r.verbose = TakeSwitch(args, "--verbose");
    RejectUnknownOptions(args);
    if (args.size() != 1) throw UsageError("usage: " + usage);
    r.addr = ParseDeviceAddress(args[0]);
    if (opts.passwordGiven) DefinirSenhaEquipamento(opts.password);
    if (r.verbose) OuvirRegistroDriver([](const std::string& line) { std::cerr << "  | " << line << "\n"; });
    return r;
}

int runEnter(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const auto tftpPort = TakeOption(args, "--tftp-port");
    const RoutineArgs r = takeRoutineArgs(opts, args, "bootloader enter ADDR [--verbose]");
    if (tftpPort) DefinirPortaTFTP(ParsePort(*tftpPort));
    const DeviceIdentity id = IdentifyDevice(opts, r.addr);
    if (id.bootLoader) {
        std::cout << AddressText(r.addr) << ": " << DescribeDevice(id)
                  << Tr(" já está no boot loader", " is already in its boot loader") << "\n";
        return 0;
    }
    // Only these two exact names wait for the TFTP boot loader here, as the
    // main window's menu entry does.
    const bool tftp = id.modelName == "VT-R3" || id.modelName == "VT-Gate";
    const bool ok = InvocarBootLoader(r.addr.ip, r.addr.port, tftp);
    if (!ok) {
        std::cerr << AddressText(r.addr) << ": "
                  << Tr("Falha ao invocar o boot loader", "Could not invoke the boot loader") << "\n";
        return 1;
    }
    std::cout << AddressText(r.addr) << ": " << id.serial << ": "
              << Tr("o boot loader respondeu", "the boot loader answered") << "\n";
    return 0;
}

int runLeave(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const RoutineArgs r = takeRoutineArgs(opts, args, "bootloader leave ADDR [--verbose]");
    NoteDevice(r.addr);
    OpenCommunicator(opts);
    TConectorVTR1 conector(r.addr.ip, r.addr.port);
    conector.Iniciar();
    // As the main window's boot-loader reset: the end command, whatever it
    // answers, then time for the application to start.
    try {
        conector.BootLoader().EncerrarBootLoader();
    } catch (const std::exception&) {
    }
    SleepUnlessStopped(std::chrono::milliseconds(2000));
    // The window reloads its list to show the outcome; here the application
    // is asked once.
    try {
        const std::string versao = conector.LerVersao();
        conector.Finalizar();
        std::cout << AddressText(r.addr) << ": "
                  << Tr("a aplicação respondeu: versão ", "the application answered: version ") << versao << "\n";
        return 0;
    } catch (const EComunicadorVTR1& e) {
        conector.Finalizar();
        std::cerr << AddressText(r.addr) << ": "
                  << Tr("a aplicação não respondeu: ", "the application did not answer: ") << RefusalReason(e) << "\n";
        return 1;
    }
}

int runReset(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const RoutineArgs r = takeRoutineArgs(opts, args, "reset ADDR [--verbose]");
    const std::string who = AddressText(r.addr);
    auto c = Connect(opts, r.addr);
    const std::string serial = c->LerNumSerie();
    const ConfigIP rede = WithFallbackKey(opts, *c, [&] { return c->LerConfigIP(); });
    c->Finalizar();
    std::cout << who << ": " << serial << ": " << Tr("servidor guardado: ", "server kept: ")
              << IPParaTexto(rede.IPServidor) << " / " << FormatarMAC(rede.MACServidor) << "\n";

    AlterarIpServidor(serial, r.addr.ip, r.addr.port, nullptr, false);
    // The full reset waits for the boot loader as the block family does,
    // whatever the model, and goes on when it does not answer.
    const bool bootLoader = InvocarBootLoader(r.addr.ip, r.addr.port, false);
    std::cout << who << ": "
              << (bootLoader ? Tr("o boot loader respondeu", "the boot loader answered")
                             : Tr("o boot loader não respondeu", "the boot loader did not answer"))
              << "\n";
    const ResultadoReset reset = ResetarEquipamento(r.addr.ip, r.addr.port, nullptr);
    int code = 0;
    if (reset.Sucesso) {
        std::cout << who << ": " << Tr("a aplicação respondeu: versão ", "the application answered: version ")
                  << reset.Versao << "\n";
    } else {
        std::cerr << who << ": " << Tr("Falha ao resetar o equipamento", "Could not reset the device") << "\n";
        code = 1;
    }

    SleepUnlessStopped(std::chrono::milliseconds(2000));
    TInfoIP servidor;
    servidor.IP = rede.IPServidor;
    servidor.MAC = rede.MACServidor;
    c->Iniciar();
    std::string lastError;
    bool restored = false;
    for (int i = 0; i < SERVER_ATTEMPTS && !restored; ++i) {
        try {
            WithFallbackKey(opts, *c, [&] { c->AlterarConfiguracaoServidor(serial, servidor, 0); });
            restored = true;
        } catch (const EComunicadorVTR1& e) {
            lastError = RefusalReason(e);
        }
    }
    c->Finalizar();
    // The window ignores a server that could not be put back; a device left
    // without its server stops reporting to it, so the command says so.
    if (!restored) {
        std::cerr << who << ": " << Tr("o servidor não pôde ser devolvido: ", "the server could not be put back: ")
                  << lastError << "\n";
        return 1;
    }
    std::cout << who << ": " << Tr("servidor devolvido", "server put back") << "\n";
    return code;
}

int runRestore(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const RoutineArgs r = takeRoutineArgs(opts, args, "restore ADDR [--verbose]");
    const DeviceIdentity id = IdentifyDevice(opts, r.addr);
    const bool ipOnly = id.modelName == "ORIM40" || id.modelName == "PAXEL";
    if (!RestaurarConfiguracoes(RESTORE_ATTEMPTS, r.addr.ip, r.addr.port, ipOnly, id.serial)) {
        std::cerr << AddressText(r.addr) << ": " << Translated("Não foi possível restaurar as configurações.") << "\n";
        return 1;
    }
    std::cout << AddressText(r.addr) << ": " << id.serial << ": "
              << Tr("configurações restauradas de ", "configurations restored from ")
              << CaminhoArquivoConfigEquipamento(id.serial) << "\n";
    return 0;
}

}  // namespace

void RegisterMaintenanceCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"bootloader enter", "bootloader enter ADDR [--verbose]",
                   Tr("faz o equipamento reiniciar no boot loader e espera o boot loader responder",
                      "make the device restart into its boot loader and wait until the boot loader answers"),
                   runEnter});
    out.push_back({"bootloader leave", "bootloader leave ADDR [--verbose]",
                   Tr("faz um equipamento no boot loader iniciar a aplicação",
                      "make a device in its boot loader start its application"),
                   runLeave});
    out.push_back({"reset", "reset ADDR [--verbose]",
                   Tr("reset completo: pelo boot loader de volta à aplicação, com o servidor guardado e devolvido",
                      "full reset: through the boot loader back into the application, the server kept and put back"),
                   runReset});
    out.push_back({"restore", "restore ADDR [--verbose]",
                   Tr("restaura as configurações salvas pela última atualização de firmware (arquivo ZEDAcfg)",
                      "restore the configurations saved by the last firmware update (ZEDAcfg file)"),
                   runRestore});
}

}  // namespace zeda::cli
