/*
 * Expands one seed into four state words and draws every number from next, so the order of calls
 * decides the results.
 */
#include "platform/core/Random.h"

namespace platform {
namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
} // namespace

void Random::reseed(std::uint64_t seed) {
    // Each call advances the local seed, so the four words differ and cannot all be zero, a state
    // the generator would never leave.
    for (auto& s : s_)
        s = splitmix(seed);
}

std::uint64_t Random::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::range(int min, int max) {
    if (max <= min)
        return min;
    // Widened first, since max - min can overflow an int. For range(3, 7) the span is 4 and the
    // results are 3 to 6.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(next() % span));
}

float Random::value() {
    constexpr std::uint64_t kMax = (1ULL << 24) - 1;
    // The top 24 bits fit a float exactly; the largest, divided by itself, gives 1.
    return static_cast<float>(next() >> 40) / static_cast<float>(kMax);
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

} // namespace platform
