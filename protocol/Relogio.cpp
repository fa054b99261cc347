/*
 * Runs the protocol's timing on real time through one stateless instance, created on the first
 * call to RelogioSistema and shared by its callers.
 */
#include "protocol/Relogio.h"

#include <chrono>
#include <thread>

namespace zeda {

namespace {

class TRelogioSistema final : public IRelogio {
public:
    std::int64_t AgoraMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    bool EsperarAte(std::condition_variable& cv, std::unique_lock<std::mutex>& lk, std::int64_t ateMs,
                    const std::function<bool()>& pronto) override
    {
        // ateMs is a point on the scale of AgoraMs, not a duration; with a deadline already past,
        // pronto is still evaluated and its value returned.
        const auto limite = std::chrono::steady_clock::time_point(std::chrono::milliseconds(ateMs));
        return cv.wait_until(lk, limite, pronto);
    }

    void Dormir(std::int64_t ms) override
    {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

}  // namespace

std::shared_ptr<IRelogio> RelogioSistema()
{
    static const std::shared_ptr<IRelogio> relogio = std::make_shared<TRelogioSistema>();
    return relogio;
}

}  // namespace zeda
