#pragma once

// Two-pole filter (the audio-EQ cookbook shapes). The set* calls keep the filter's state, so a
// sweep may retune it every sample. Cut-offs are held below 0.45 of the sample rate.
class Biquad {
public:
    static Biquad lowpass(double sampleRate, double hz, double q);
    static Biquad highpass(double sampleRate, double hz, double q);
    // Peak gain 1 at the centre frequency.
    static Biquad bandpass(double sampleRate, double hz, double q);

    void setLowpass(double hz, double q);
    void setHighpass(double hz, double q);
    void setBandpass(double hz, double q);

    double process(double x) {
        const double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    explicit Biquad(double sampleRate) : sampleRate_(sampleRate) {}

    struct Shape {
        double cosW;
        double alpha;
    };
    Shape shape(double hz, double q) const;
    void setCoefficients(double b0, double b1, double b2, double a0, double a1, double a2);

    double sampleRate_;
    double b0_ = 1.0;
    double b1_ = 0.0;
    double b2_ = 0.0;
    double a1_ = 0.0;
    double a2_ = 0.0;
    double z1_ = 0.0;
    double z2_ = 0.0;
};
