#pragma once

// Time as the simulated devices see it. Everything that decides behaviour
// (resend schedules, answer delays) reads a Clock so that tests can move time
// by hand instead of sleeping.

#include <chrono>
#include <cstdint>

namespace zeda::sim {

// Thread use: a clock is read by the one thread that runs the fleet; a
// ManualClock is advanced by that same thread (the test).
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic scale with an arbitrary origin.
    virtual std::int64_t nowMs() const = 0;
    // Wall-clock time, for the devices' real-time clocks.
    virtual std::chrono::system_clock::time_point wallTime() const = 0;
};

class SystemClock : public Clock {
public:
    std::int64_t nowMs() const override;
    std::chrono::system_clock::time_point wallTime() const override;
};

// A clock that moves only when told; wall time moves with it.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::int64_t startMs = 1000);

    std::int64_t nowMs() const override { return m_nowMs; }
    std::chrono::system_clock::time_point wallTime() const override;
    void advance(std::int64_t ms) { m_nowMs += ms; }
    void setWallTime(std::chrono::system_clock::time_point t);

private:
    std::int64_t m_nowMs;
    std::chrono::system_clock::time_point m_wallAtStart;
    std::int64_t m_startMs;
};

}  // namespace zeda::sim
