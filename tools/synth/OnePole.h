#pragma once

#include <cmath>
#include <numbers>

// 6 dB/octave smoother: lowpass() for darkening, highpass() for what it takes away. Use one or
// the other on a given instance, since both share the state.
class OnePole {
public:
    OnePole(double sampleRate, double hz) : sampleRate_(sampleRate) { setCutoff(hz); }

    void setCutoff(double hz) {
        coeff_ = 1.0 - std::exp(-2.0 * std::numbers::pi * hz / sampleRate_);
    }

    double lowpass(double x) {
        state_ += coeff_ * (x - state_);
        return state_;
    }

    double highpass(double x) { return x - lowpass(x); }

private:
    double sampleRate_;
    double coeff_ = 1.0;
    double state_ = 0.0;
};
