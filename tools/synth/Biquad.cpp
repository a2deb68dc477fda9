/*
 * Turns a cut-off and a Q into the five coefficients that process() runs on. Each factory starts
 * from a pass-through filter and hands it to the matching setter, which takes its trigonometry
 * from shape() and stores through setCoefficients(). Nothing here touches z1_ or z2_, so a retune
 * carries on from the current signal.
 */
#include "Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Biquad Biquad::lowpass(double sampleRate, double hz, double q) {
    Biquad filter(sampleRate);
    filter.setLowpass(hz, q);
    return filter;
}

Biquad Biquad::highpass(double sampleRate, double hz, double q) {
    Biquad filter(sampleRate);
    filter.setHighpass(hz, q);
    return filter;
}

Biquad Biquad::bandpass(double sampleRate, double hz, double q) {
    Biquad filter(sampleRate);
    filter.setBandpass(hz, q);
    return filter;
}

void Biquad::setLowpass(double hz, double q) {
    const Shape s = shape(hz, q);
    const double b = (1.0 - s.cosW) / 2.0;
    setCoefficients(b, 2.0 * b, b, 1.0 + s.alpha, -2.0 * s.cosW, 1.0 - s.alpha);
}

void Biquad::setHighpass(double hz, double q) {
    const Shape s = shape(hz, q);
    const double b = (1.0 + s.cosW) / 2.0;
    setCoefficients(b, -2.0 * b, b, 1.0 + s.alpha, -2.0 * s.cosW, 1.0 - s.alpha);
}

void Biquad::setBandpass(double hz, double q) {
    const Shape s = shape(hz, q);
    setCoefficients(s.alpha, 0.0, -s.alpha, 1.0 + s.alpha, -2.0 * s.cosW, 1.0 - s.alpha);
}

Biquad::Shape Biquad::shape(double hz, double q) const {
    // At 22050 Hz the ceiling is 9922.5, so a request for 12000 is lowered to that.
    const double clamped = std::clamp(hz, 1.0, 0.45 * sampleRate_);
    const double w = 2.0 * std::numbers::pi * clamped / sampleRate_;
    // The floor on q keeps the division finite when q is zero or negative.
    return {std::cos(w), std::sin(w) / (2.0 * std::max(q, 0.05))};
}

void Biquad::setCoefficients(double b0, double b1, double b2, double a0, double a1, double a2) {
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
}
