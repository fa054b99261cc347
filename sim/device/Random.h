#pragma once

// A small deterministic generator (splitmix64): the same seed gives the same
// fleet, the same noise bytes and the same fault decisions on every run.
// One thread at a time.

#include <cstdint>

namespace zeda::sim {

class Random {
public:
    explicit Random(std::uint64_t seed = 0) : m_state(seed) {}

    std::uint64_t next();
    // Uniform in [0, bound); 0 when bound is 0.
    std::uint64_t below(std::uint64_t bound);
    // True with the given chance in percent (0..100).
    bool percent(int chance);

private:
    std::uint64_t m_state;
};

}  // namespace zeda::sim
