#pragma once

#include <cmath>

// Attack-decay-sustain-release for a note held gate seconds. Times in seconds; the level is 0
// before the note and falls linearly to 0 over `release` after the gate closes.
struct Envelope {
    double attack = 0.005;
    double decay = 0.1; // time constant of the fall from 1 towards sustain
    double sustain = 1.0;
    double release = 0.05;

    double at(double t, double gate) const {
        if (t < 0.0) {
            return 0.0;
        }
        if (t < gate) {
            return held(t);
        }
        const double fall = 1.0 - (t - gate) / release;
        return fall > 0.0 ? held(gate) * fall : 0.0;
    }

    double length(double gate) const { return gate + release; }

private:
    double held(double t) const {
        if (t < attack) {
            return t / attack;
        }
        return sustain + (1.0 - sustain) * std::exp(-(t - attack) / decay);
    }
};

// A struck sound: linear rise over attack seconds, then exponential fall with time constant tau.
inline double strike(double t, double attack, double tau) {
    if (t < 0.0) {
        return 0.0;
    }
    if (t < attack) {
        return t / attack;
    }
    return std::exp(-(t - attack) / tau);
}
