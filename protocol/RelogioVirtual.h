#pragma once

// A clock for tests: time stands still until a thread waits on it or the test
// advances it, and scheduled actions (the in-memory network's deliveries) run
// in time order on the thread that moves the clock. A wait therefore jumps
// straight to the next scheduled action or to its own deadline, so a schedule
// of seconds runs in microseconds and always the same way.
//
// Any thread may call every operation. Actions run without the clock's lock;
// when two threads wait at once, each moves time on its own and both see a
// consistent, monotonic clock.

#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <vector>

#include "protocol/Relogio.h"

namespace zeda {

class TRelogioVirtual final : public IRelogio {
public:
    explicit TRelogioVirtual(std::int64_t inicioMs = 1'000'000);

    std::int64_t AgoraMs() override;
    bool EsperarAte(std::condition_variable& cv, std::unique_lock<std::mutex>& lk, std::int64_t ateMs,
                    const std::function<bool()>& pronto) override;
    void Dormir(std::int64_t ms) override;

    // Runs `acao` when the clock reaches now + atrasoMs.
    void Agendar(std::int64_t atrasoMs, std::function<void()> acao);
    // Moves the clock forward by ms, running every action due on the way.
    void Avancar(std::int64_t ms);
    // Runs the actions due now.
    void Processar() { Avancar(0); }
    std::size_t Pendentes();

private:
    struct Acao {
        std::int64_t Quando;
        std::uint64_t Ordem;
        std::function<void()> Funcao;
    };
    struct Depois {
        bool operator()(const Acao& a, const Acao& b) const
        {
            return a.Quando != b.Quando ? a.Quando > b.Quando : a.Ordem > b.Ordem;
        }
    };

    // Takes the next action due at or before `ateMs`, or moves time to ateMs
    // and returns an empty function.
    std::function<void()> proximaAte(std::int64_t ateMs);

    std::mutex m_lock;
    std::int64_t m_agora;
    std::uint64_t m_ordem = 0;
    std::priority_queue<Acao, std::vector<Acao>, Depois> m_acoes;
};

}  // namespace zeda
