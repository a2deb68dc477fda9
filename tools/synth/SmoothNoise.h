#pragma once

#include "Noise.h"

#include <cmath>
#include <numbers>

// Random wobble in -1..1 that glides to a new random value rateHz times a second: drift and
// roughness for sounds that must not be perfectly steady.
class SmoothNoise {
public:
    SmoothNoise(std::uint64_t seed, double sampleRate, double rateHz)
        : noise_(seed), step_(rateHz / sampleRate), from_(noise_.white()), to_(noise_.white()) {}

    double next() {
        const double blend = 0.5 - 0.5 * std::cos(std::numbers::pi * position_);
        const double value = from_ + (to_ - from_) * blend;
        position_ += step_;
        if (position_ >= 1.0) {
            position_ -= 1.0;
            from_ = to_;
            to_ = noise_.white();
        }
        return value;
    }

private:
    Noise noise_;
    double step_;
    double from_;
    double to_;
    double position_ = 0.0;
};
