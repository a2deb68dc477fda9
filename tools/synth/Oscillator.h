#pragma once

#include <cmath>
#include <numbers>

// Phase-accumulating oscillator. Each call returns the wave at the current phase and then
// advances by hz / sampleRate, so the frequency may change every sample (glides, vibrato).
// Saw and pulse are band-limited with polyBLEP so high notes do not alias.
class Oscillator {
public:
    explicit Oscillator(double sampleRate, double startPhase = 0.0)
        : sampleRate_(sampleRate), phase_(startPhase) {}

    double sine(double hz) {
        const double value = std::sin(2.0 * std::numbers::pi * phase_);
        advance(hz);
        return value;
    }

    // Starts at 0 and rises, like the sine, so a note can begin without a step.
    double triangle(double hz) {
        double shifted = phase_ + 0.25;
        shifted -= std::floor(shifted);
        const double value = 1.0 - 4.0 * std::abs(shifted - 0.5);
        advance(hz);
        return value;
    }

    double saw(double hz) {
        const double dt = hz / sampleRate_;
        const double value = 2.0 * phase_ - 1.0 - polyBlep(phase_, dt);
        advance(hz);
        return value;
    }

    // width is the fraction of the cycle spent high (0.5 is a square).
    double pulse(double hz, double width) {
        const double dt = hz / sampleRate_;
        double falling = phase_ + 1.0 - width;
        falling -= std::floor(falling);
        const double value =
            (phase_ < width ? 1.0 : -1.0) + polyBlep(phase_, dt) - polyBlep(falling, dt);
        advance(hz);
        return value;
    }

private:
    void advance(double hz) {
        phase_ += hz / sampleRate_;
        phase_ -= std::floor(phase_);
    }

    // Correction that rounds off a unit step at phase 0 over one sample either side.
    static double polyBlep(double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }

    double sampleRate_;
    double phase_;
};
