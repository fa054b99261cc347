/*
 * Hands the communicator's single monitor slot from one owner to the next, keeping the owner and
 * its loss callback under one mutex so that they change together with the monitor.
 */
#include "app/GanchoDepuracao.h"

#include "protocol/TComunicadorVTR1.h"

#include <mutex>
#include <utility>

namespace zeda::GanchoDepuracao {

namespace {

std::mutex g_lock;
const void* g_dono = nullptr;
std::function<void()> g_aoPerder;

}  // namespace

void Instalar(const void* dono, Destino destino, std::function<void()> aoPerder)
{
    std::function<void()> avisar;
    {
        std::lock_guard<std::mutex> g(g_lock);
        // An owner that installs again gets no notice. The old callback is moved out and called
        // after the lock is released, so it can call Dono or Remover without deadlocking.
        if (g_dono != dono) avisar = std::move(g_aoPerder);
        g_dono = dono;
        g_aoPerder = std::move(aoPerder);
        TComunicadorVTR1::DefinirMonitor(
            [destino = std::move(destino)](const std::string& ip, std::uint16_t porta, ByteSpan dados, bool enviado) {
                destino({ip, porta, enviado,
                         std::string(reinterpret_cast<const char*>(dados.data()), dados.size())});
            });
    }
    if (avisar) avisar();
}

bool Remover(const void* dono)
{
    std::lock_guard<std::mutex> g(g_lock);
    // Null needs its own test: with no hook in place g_dono is null too and would match.
    if (dono == nullptr || g_dono != dono) return false;
    TComunicadorVTR1::DefinirMonitor({});
    g_dono = nullptr;
    g_aoPerder = {};
    return true;
}

const void* Dono()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_dono;
}

}  // namespace zeda::GanchoDepuracao
