/*
 * Supplies time from the host or from a counter moved by hand, whose wall time is an anchor plus
 * the milliseconds advanced since that anchor was set.
 */
#include "sim/device/Clock.h"

namespace zeda::sim {

std::int64_t SystemClock::nowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::chrono::system_clock::time_point SystemClock::wallTime() const
{
    return std::chrono::system_clock::now();
}

ManualClock::ManualClock(std::int64_t startMs)
    : m_nowMs(startMs), m_wallAtStart(std::chrono::system_clock::now()), m_startMs(startMs)
{
}

std::chrono::system_clock::time_point ManualClock::wallTime() const
{
    return m_wallAtStart + std::chrono::milliseconds(m_nowMs - m_startMs);
}

void ManualClock::setWallTime(std::chrono::system_clock::time_point t)
{
    // Both parts of the anchor change together; otherwise time advanced earlier would be added to
    // `t`.
    m_wallAtStart = t;
    m_startMs = m_nowMs;
}

}  // namespace zeda::sim
