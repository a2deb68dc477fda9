#pragma once

#include <cstdint>

namespace platform {

// Seeded random source with a fixed algorithm (xoshiro256**), so a seed replays the same run
// on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint64_t next();
    // Uniform integer from min up to max - 1; returns min when max <= min.
    int range(int min, int max);
    // Uniform float between min and max, both included.
    float range(float min, float max);
    // Uniform in [0, 1].
    float value();

private:
    std::uint64_t s_[4];
};

} // namespace platform
