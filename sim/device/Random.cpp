#include "sim/device/Random.h"

namespace zeda::sim {

std::uint64_t Random::next()
{
    m_state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t Random::below(std::uint64_t bound)
{
    if (bound == 0) return 0;
    return next() % bound;
}

bool Random::percent(int chance)
{
    // Always draws, so the rest of a sequence does not depend on the chances asked for.
    const std::uint64_t roll = below(100);
    return chance > 0 && roll < static_cast<std::uint64_t>(chance);
}

}  // namespace zeda::sim
