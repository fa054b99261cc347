/*
 * Moves time only when a thread waits, sleeps or advances it. Both loops rely on proximaAte, which
 * pops one due action and sets the clock to its time, or jumps to the limit when none is due.
 */
#include "protocol/RelogioVirtual.h"

#include <algorithm>
#include <utility>

namespace zeda {

TRelogioVirtual::TRelogioVirtual(std::int64_t inicioMs) : m_agora(inicioMs)
{
}

std::int64_t TRelogioVirtual::AgoraMs()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_agora;
}

std::function<void()> TRelogioVirtual::proximaAte(std::int64_t ateMs)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_acoes.empty() && m_acoes.top().Quando <= ateMs) {
        // The priority queue only hands out const references; the action is
        // copied out before it is popped.
        Acao acao = m_acoes.top();
        m_acoes.pop();
        m_agora = std::max(m_agora, acao.Quando);
        return std::move(acao.Funcao);
    }
    // Another thread may already be further on: at 1500 with a limit of 1200 the clock stays at
    // 1500.
    m_agora = std::max(m_agora, ateMs);
    return {};
}

bool TRelogioVirtual::EsperarAte(std::condition_variable& /*cv*/, std::unique_lock<std::mutex>& lk, std::int64_t ateMs,
                                 const std::function<bool()>& pronto)
{
    for (;;) {
        if (pronto()) return true;
        if (AgoraMs() >= ateMs) return pronto();
        // Released because the action may need this mutex to make pronto true; cv goes unused, as
        // this thread runs the actions itself.
        lk.unlock();
        std::function<void()> acao = proximaAte(ateMs);
        if (acao) acao();
        lk.lock();
    }
}

void TRelogioVirtual::Dormir(std::int64_t ms)
{
    Avancar(ms);
}

void TRelogioVirtual::Agendar(std::int64_t atrasoMs, std::function<void()> acao)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_acoes.push(Acao{m_agora + std::max<std::int64_t>(atrasoMs, 0), m_ordem++, std::move(acao)});
}

void TRelogioVirtual::Avancar(std::int64_t ms)
{
    // The limit is fixed once, yet new actions inside it still run: advancing 100 from 1000, an
    // action at 1040 that schedules another 30 later sees it run at 1070.
    const std::int64_t ate = AgoraMs() + std::max<std::int64_t>(ms, 0);
    for (;;) {
        std::function<void()> acao = proximaAte(ate);
        if (!acao) return;
        acao();
    }
}

std::size_t TRelogioVirtual::Pendentes()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_acoes.size();
}

}  // namespace zeda
