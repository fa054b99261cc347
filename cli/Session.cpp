#include "cli/Session.h"

#include <csignal>

#include <atomic>
#include <thread>

#include "protocol/Erros.h"
#include "protocol/TComunicadorVTR1.h"
#include "protocol/wire/Cipher.h"

namespace zeda::cli {
namespace {

std::atomic<bool> g_stop{false};

extern "C" void onStopSignal(int) { g_stop.store(true); }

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
    for (const auto& n : opts.networks) redes.push_back(TRedeVTR1{n.address, n.mask});
    com->DefinirRedesExtras(redes);
    return *com;
}

void InstallStopHandler()
{
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool StopRequested() { return g_stop.load(); }

bool SleepUnlessStopped(std::chrono::milliseconds d)
{
    auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
        if (g_stop.load()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !g_stop.load();
}

std::unique_ptr<TConectorVTR1> Connect(const GlobalOptions& opts, const DeviceAddress& addr)
{
    OpenCommunicator(opts);
    auto conector = std::make_unique<TConectorVTR1>(addr.ip, addr.port);
    if (opts.timeoutMs > 0) conector->DefinirTimeout(opts.timeoutMs);
    conector->Iniciar();
    return conector;
}

void InstallPasswordKey(const GlobalOptions& opts, TConectorVTR1& conector)
{
    Chave chave = DerivarChave(opts.password);
    conector.DefinirChaveConector(ByteSpan(chave.data(), chave.size()));
}

}  // namespace zeda::cli
