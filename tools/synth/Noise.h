#pragma once

#include <cstdint>

// Deterministic white noise (splitmix64), so every build writes byte-identical clips.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}

    // Uniform in [0, 1).
    double uniform() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }

    // Uniform in [-1, 1).
    double white() { return 2.0 * uniform() - 1.0; }

private:
    std::uint64_t state_;
};
