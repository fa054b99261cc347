#pragma once

// The clock that decides the protocol's timing: retransmission schedules,
// discovery phases and the notification ageing rules. The system clock runs in
// real time; tests give the communicator a virtual clock (RelogioVirtual.h) so
// a schedule of seconds runs in no time. Every operation may be called from
// any thread.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace zeda {

class IRelogio {
public:
    virtual ~IRelogio() = default;

    // Milliseconds on a monotonic scale.
    virtual std::int64_t AgoraMs() = 0;

    // Waits on `cv` (its mutex held through `lk`) until `pronto` returns true or
    // the clock reaches `ateMs`; returns the last value of `pronto`. Whoever
    // makes `pronto` true must notify `cv` while or after holding the mutex.
    virtual bool EsperarAte(std::condition_variable& cv, std::unique_lock<std::mutex>& lk, std::int64_t ateMs,
                            const std::function<bool()>& pronto) = 0;

    // Pauses the calling thread for `ms` on this clock.
    virtual void Dormir(std::int64_t ms) = 0;
};

// The steady system clock; one shared instance.
std::shared_ptr<IRelogio> RelogioSistema();

}  // namespace zeda
