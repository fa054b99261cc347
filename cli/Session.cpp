/*
 * Carries a command from its global options to a working device connection and turns what goes
 * wrong into messages and exit codes. ForEachDevice opens a connection through Connect for each
 * attempt, and Connect applies the options to the shared communicator and settles which key the
 * device takes. Usage errors leave the device loop, while other standard exceptions are reported
 * per device. The stop flag and the last device are kept for the whole run.
 */
#include "cli/Session.h"

#include <csignal>

#include <atomic>
#include <iostream>
#include <thread>

#include "app/RegistroDriver.h"
#include "app/TomadaServidor.h"
#include "cli/DeviceFailure.h"
#include "cli/Language.h"
#include "cli/Retry.h"
#include "protocol/Erros.h"
#include "protocol/TComunicadorVTR1.h"
#include "protocol/wire/Cipher.h"
#include "support/Format.h"

namespace zeda::cli {
namespace {

// Atomic because the signal handler writes it while other code reads it. Nothing resets it, so
// once a stop is requested every later check sees it.
std::atomic<bool> g_stop{false};
std::optional<DeviceAddress> g_lastDevice;

extern "C" void onStopSignal(int)
{
    g_stop.store(true);
}

}  // namespace

TComunicadorVTR1& OpenCommunicator(const GlobalOptions& opts)
{
    TComunicadorVTR1* com = nullptr;
    try {
        com = &TComunicadorVTR1::Obter();
    } catch (const EPortaEmUso&) {
        throw EComunicadorVTR1("A porta 5546/udp está sendo usada por outra aplicação.");
    }
    com->DefinirPortasExtras(TDynArrayPorts(opts.ports.begin(), opts.ports.end()));
    TDynArrayRedeVTR1 redes;
    for (const auto& n : opts.networks)
        redes.push_back(TRedeVTR1{n.address, n.mask});
    com->DefinirRedesExtras(redes);
    return *com;
}

void InstallStopHandler()
{
    // The zeroed structure leaves SA_RESTART off, so a blocked read returns with EINTR and a
    // waiting question can end.
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool StopRequested()
{
    return g_stop.load();
}

bool SleepUnlessStopped(std::chrono::milliseconds d)
{
    auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
        if (g_stop.load()) return false;
        // Short slices let a stop be noticed after about 20 ms instead of after the whole wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !g_stop.load();
}

Chave PasswordKey(const std::string& password)
{
    try {
        return DerivarChaveSenha(password);
    } catch (const ESenhaInvalida& e) {
        // As a usage error this passes through ForEachDevice and ends the run, rather than being
        // reported again for each device.
        throw UsageError(e.what());
    }
}

void CheckPassword(const GlobalOptions& opts)
{
    if (opts.passwordGiven) (void)PasswordKey(opts.password);
}

void NoteDevice(const DeviceAddress& addr)
{
    g_lastDevice = addr;
}

std::optional<DeviceAddress> LastDevice()
{
    return g_lastDevice;
}

std::unique_ptr<TConectorVTR1> Connect(const GlobalOptions& opts, const DeviceAddress& addr)
{
    // Noted before anything can fail, so that an error while opening the communicator can also
    // name the device.
    NoteDevice(addr);
    OpenCommunicator(opts);
    auto conector = std::make_unique<TConectorVTR1>(addr.ip, addr.port);
    if (opts.timeoutMs > 0) conector->DefinirTimeout(opts.timeoutMs);
    conector->Iniciar();
    // A time-out here may be the network's rather than a wrong key: each
    // retry tries the default key and the password's key again.
    if (opts.passwordGiven) {
        WithRetries(opts, [&] {
            // An earlier attempt may have left the password's key installed; clearing it makes
            // every attempt begin with the default key again.
            conector->DefinirChaveConector({});
            WithFallbackKey(opts, *conector, [&] { conector->Sincronizar(3, 1); });
        });
    }
    return conector;
}

void InstallPasswordKey(const GlobalOptions& opts, TConectorVTR1& conector)
{
    Chave chave = PasswordKey(opts.password);
    conector.DefinirChaveConector(ByteSpan(chave.data(), chave.size()));
}

std::vector<DeviceAddress> ParseDeviceAddresses(const std::vector<std::string>& args)
{
    std::vector<DeviceAddress> out;
    for (const auto& a : args)
        out.push_back(ParseDeviceAddress(a));
    return out;
}

std::string AddressText(const DeviceAddress& addr)
{
    return addr.port == PORTA_COMANDOS ? addr.ip : addr.ip + ":" + std::to_string(addr.port);
}

std::string ModeName(int index)
{
    switch (index) {
    case 0:
        return "online";
    case 1:
        return "offline";
    default:
        return std::to_string(index);
    }
}

int ForEachDevice(const GlobalOptions& opts, const std::vector<DeviceAddress>& addrs, const DeviceOperation& op,
                  bool idempotent)
{
    GlobalOptions once = opts;
    // Stops only the repetition of the operation itself. Connect still receives the full options,
    // so with retries at 2 an operation that must not repeat runs at most once, while its password
    // synchronisation may be tried three times.
    once.retries = 0;
    int code = 0;
    for (const auto& addr : addrs) {
        try {
            WithRetries(idempotent ? opts : once, [&] {
                auto conector = Connect(opts, addr);
                op(*conector, addr);
            });
        } catch (const UsageError&) {
            throw;
        } catch (const std::exception& e) {
            std::cerr << DescribeFailure(opts, addr, e) << "\n";
            // Stays 1 even if the devices that follow succeed.
            code = 1;
        }
    }
    return code;
}

void WithServerTakeover(TConectorVTR1& conector, const std::string& serial, const std::function<void()>& op)
{
    EquipamentoConector equipamento(conector);
    TTomadaServidor tomada(equipamento, serial);
    try {
        tomada.Executar(op);
    } catch (...) {
        // The takeover object must outlive the exception, hence the try inside its scope: its
        // restore error is printed here, and the operation's own error is then rethrown as the one
        // the caller sees.
        if (!tomada.FalhaRestauracao().empty()) {
            std::cerr << "zeda-cli: "
                      << Format(Tr("o servidor anterior de %s não pôde ser devolvido: %s",
                                   "the former server of %s could not be given back: %s"),
                                {serial, tomada.FalhaRestauracao()})
                      << "\n";
        }
        throw;
    }
}

}  // namespace zeda::cli
