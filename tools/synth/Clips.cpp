#include "Clips.h"

#include "Biquad.h"
#include "Envelope.h"
#include "Noise.h"
#include "OnePole.h"
#include "Oscillator.h"
#include "SmoothNoise.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Raised-cosine fall from 1 at `from` to 0 at `to` (seconds).
double fallOff(double t, double from, double to) {
    if (t <= from) {
        return 1.0;
    }
    if (t >= to) {
        return 0.0;
    }
    return 0.5 + 0.5 * std::cos(std::numbers::pi * (t - from) / (to - from));
}

struct Partial {
    double ratio;
    double level;
    double tau;
};

} // namespace

Clip makeBraking() {
    constexpr double kLength = 0.8;
    constexpr double kStartHz = 2100.0;
    constexpr double kEndHz = 1250.0;
    Clip clip("braking", kRate, kLength);
    Noise noise(0x5eed0001);
    SmoothNoise drift(0x5eed0002, kRate, 9.0);  // the tyre slips unevenly
    SmoothNoise rough(0x5eed0003, kRate, 70.0); // and chatters on the tarmac
    Biquad hiss = Biquad::bandpass(kRate, 3600.0, 0.9);
    OnePole air(kRate, 1500.0);
    double phase = 0.0;
    for (std::size_t i = 0; i < clip.frames(); ++i) {
        const double t = clip.timeAt(i);
        const double pitch = kStartHz * std::pow(kEndHz / kStartHz, t / kLength) *
                             (1.0 + 0.025 * drift.next() + 0.012 * std::sin(kTwoPi * 31.0 * t));
        phase += pitch / kRate;
        phase -= std::floor(phase);
        const double p = kTwoPi * phase;
        const double tone = std::sin(p) + 0.5 * std::sin(2.0 * p) + 0.3 * std::sin(3.0 * p) +
                            0.15 * std::sin(4.0 * p);
        const double white = noise.white();
        const double grit = 0.6 * hiss.process(white) + 0.12 * air.highpass(white);
        const double level = std::min(1.0, t / 0.03) * fallOff(t, 0.5, kLength);
        clip.samples[i] = static_cast<float>(level * (0.45 * tone * (0.75 + 0.25 * rough.next()) +
                                                      grit * (0.8 + 0.2 * (1.0 - t / kLength))));
    }
    clip.normalise(-1.5);
    clip.fadeEdges(0.003, 0.02);
    return clip;
}

Clip makeCrash() {
    constexpr double kLength = 1.2;
    Clip clip("crash", kRate, kLength);
    Noise noise(0x5eed0101);

    Oscillator thump(kRate);
    for (std::size_t i = 0; i < clip.frames(); ++i) {
        const double t = clip.timeAt(i);
        const double hz = 40.0 + 85.0 * std::exp(-t / 0.04);
        clip.samples[i] += static_cast<float>(0.9 * thump.sine(hz) * strike(t, 0.002, 0.16));
    }

    // The hit itself, then debris a moment later; each burst darkens as it fades.
    struct Burst {
        double start;
        double level;
        double tau;
        double brightHz;
    };
    constexpr std::array<Burst, 3> kBursts{{
        {0.0, 0.9, 0.11, 9000.0},
        {0.085, 0.45, 0.07, 6000.0},
        {0.2, 0.25, 0.05, 5000.0},
    }};
    for (const Burst& burst : kBursts) {
        Biquad crunch = Biquad::lowpass(kRate, burst.brightHz, 0.9);
        const std::size_t first = clip.frameAt(burst.start);
        for (std::size_t j = 0; j < clip.frameAt(6.0 * burst.tau); ++j) {
            const double t = clip.timeAt(j);
            crunch.setLowpass(700.0 + (burst.brightHz - 700.0) * std::exp(-t / 0.09), 0.9);
            clip.add(first + j,
                     burst.level * crunch.process(noise.white()) * strike(t, 0.001, burst.tau));
        }
    }

    // Two bent panels ringing at inharmonic partials; higher partials die first.
    constexpr std::array<Partial, 8> kPanel{{
        {1.0, 1.0, 0.55},
        {1.47, 0.8, 0.45},
        {2.09, 0.7, 0.36},
        {2.56, 0.55, 0.3},
        {3.14, 0.45, 0.24},
        {3.9, 0.35, 0.18},
        {4.73, 0.25, 0.13},
        {5.61, 0.2, 0.1},
    }};
    struct Panel {
        double start;
        double baseHz;
        double level;
    };
    constexpr std::array<Panel, 2> kPanels{{{0.0, 310.0, 0.22}, {0.085, 523.0, 0.14}}};
    for (const Panel& panel : kPanels) {
        const std::size_t first = clip.frameAt(panel.start);
        for (const Partial& partial : kPanel) {
            const double startPhase = kTwoPi * noise.uniform();
            const double hz = panel.baseHz * partial.ratio;
            for (std::size_t j = 0; first + j < clip.frames(); ++j) {
                const double t = clip.timeAt(j);
                clip.add(first + j, panel.level * partial.level *
                                        std::sin(kTwoPi * hz * t + startPhase) *
                                        strike(t, 0.002, partial.tau));
            }
        }
    }
    clip.normalise(-1.0);
    clip.fadeEdges(0.002, 0.12);
    return clip;
}

Clip makeBeep(const char* name, double lowHz, double highHz) {
    constexpr double kLength = 0.35;
    constexpr double kGate = 0.30;
    constexpr double kDrive = 2.2;
    Clip clip(name, kRate, kLength);
    Oscillator low(kRate);
    Oscillator high(kRate);
    OnePole horn(kRate, 2800.0);
    Biquad brass = Biquad::bandpass(kRate, 2300.0, 1.4);
    const Envelope envelope{0.008, 0.06, 0.85, 0.045};
    for (std::size_t i = 0; i < clip.frames(); ++i) {
        const double t = clip.timeAt(i);
        // The horn's pitch sags a little as it starts to sound.
        const double sag = 1.0 - 0.035 * std::exp(-t / 0.025);
        const double raw = 0.5 * (low.pulse(lowHz * sag, 0.5) + high.pulse(highHz * sag, 0.45));
        const double soft = std::tanh(kDrive * horn.lowpass(raw)) / std::tanh(kDrive);
        clip.samples[i] =
            static_cast<float>((soft + 0.35 * brass.process(soft)) * envelope.at(t, kGate));
    }
    clip.normalise(-2.0);
    clip.fadeEdges(0.002, 0.01);
    return clip;
}

Clip makeSiren() {
    constexpr double kPeriod = 1.0; // one wail, rise and fall
    constexpr int kCycles = 2;
    constexpr double kCentreHz = 950.0; // kCentreHz * kPeriod * kCycles must be whole cycles
    constexpr double kSwingHz = 350.0;  // sweeps 600 .. 1300 Hz
    static_assert(kCentreHz * kPeriod * kCycles ==
                  static_cast<double>(static_cast<long>(kCentreHz * kPeriod * kCycles)));
    Clip clip("siren", kRate, kPeriod * kCycles);
    for (std::size_t i = 0; i < clip.frames(); ++i) {
        const double t = clip.timeAt(i);
        // Phase integrated in closed form (frequency kCentre - kSwing cos), so after whole wails
        // it is exactly a whole number of cycles and the loop point has no seam.
        const double cycles =
            kCentreHz * t - kSwingHz * kPeriod / kTwoPi * std::sin(kTwoPi * t / kPeriod);
        const double p = kTwoPi * cycles;
        // A rounded square from its first odd harmonics; all stay far below Nyquist.
        const double wave = std::sin(p) + 0.33 * std::sin(3.0 * p) + 0.15 * std::sin(5.0 * p) +
                            0.07 * std::sin(7.0 * p);
        clip.samples[i] = static_cast<float>(wave);
    }
    clip.normalise(-3.0);
    return clip;
}

Clip makeNotify() {
    constexpr double kLength = 0.8;
    Clip clip("notify", kRate, kLength);
    struct Tone {
        double start;
        double hz;
        double level;
    };
    constexpr std::array<Tone, 3> kTones{
        {{0.0, 1046.5, 0.8}, {0.09, 1318.5, 0.7}, {0.18, 1568.0, 0.75}}};
    constexpr std::array<Partial, 4> kBell{{
        {1.0, 1.0, 0.35},
        {2.0, 0.22, 0.18},
        {2.76, 0.16, 0.08},
        {5.4, 0.06, 0.03},
    }};
    for (const Tone& tone : kTones) {
        const std::size_t first = clip.frameAt(tone.start);
        for (std::size_t j = 0; first + j < clip.frames(); ++j) {
            const double t = clip.timeAt(j);
            double sum = 0.0;
            for (const Partial& partial : kBell) {
                sum += partial.level * std::sin(kTwoPi * tone.hz * partial.ratio * t) *
                       strike(t, 0.002, partial.tau);
            }
            clip.add(first + j, tone.level * sum);
        }
    }
    clip.normalise(-4.0);
    clip.fadeEdges(0.002, 0.15);
    return clip;
}

namespace {

// The crossing bell: strikes at the given times and levels, kStrikeEvery apart at most. With
// `wrap` the ringing tails wrap into the start, for a loop.
constexpr double kBellStrikeEvery = 0.5;
void ringBell(Clip& clip, const double* levels, std::size_t strikes, bool wrap) {
    constexpr double kBaseHz = 740.0;
    // Every partial is rounded to a multiple of 1 / kStrikeEvery Hz, so at each strike all
    // earlier tails pass through zero phase: the loop starts on silence and has no seam.
    constexpr double kPartialStepHz = 1.0 / kBellStrikeEvery;
    constexpr std::array<Partial, 6> kBell{{
        {1.0, 1.0, 0.4},
        {2.32, 0.6, 0.28},
        {2.76, 0.5, 0.22},
        {4.07, 0.35, 0.13},
        {5.4, 0.25, 0.09},
        {6.22, 0.15, 0.06},
    }};
    Noise noise(0x5eed0201);
    auto put = [&](std::size_t index, double value) {
        if (wrap)
            clip.addWrapped(index, value);
        else
            clip.add(index, value);
    };
    const std::size_t ringFrames = clip.frameAt(6.0 * kBell[0].tau);
    for (std::size_t n = 0; n < strikes; ++n) {
        const std::size_t first = clip.frameAt(static_cast<double>(n) * kBellStrikeEvery);
        for (const Partial& partial : kBell) {
            const double hz = std::round(kBaseHz * partial.ratio / kPartialStepHz) * kPartialStepHz;
            for (std::size_t j = 0; j < ringFrames; ++j) {
                const double t = clip.timeAt(j);
                put(first + j, levels[n] * partial.level * std::sin(kTwoPi * hz * t) *
                                   strike(t, 0.0005, partial.tau));
            }
        }
        // The hammer's knock on the bell's lip.
        Biquad knock = Biquad::highpass(kRate, 3000.0, 0.7);
        for (std::size_t j = 0; j < clip.frameAt(0.03); ++j) {
            const double t = clip.timeAt(j);
            put(first + j,
                levels[n] * 0.5 * knock.process(noise.white()) * strike(t, 0.0005, 0.004));
        }
    }
}

} // namespace

Clip makeRailwayBell() {
    constexpr std::array<double, 2> kStrikeLevels{1.0, 0.9};
    Clip clip("railway_bell", kRate, kBellStrikeEvery * kStrikeLevels.size());
    ringBell(clip, kStrikeLevels.data(), kStrikeLevels.size(), true);
    clip.normalise(-3.0);
    return clip;
}

Clip makeCrossingBell() {
    // Rings through a warning and a passage, every other strike a little softer, the last ones
    // dying away in case nothing stops it sooner.
    constexpr std::size_t kStrikes = 28;
    std::array<double, kStrikes> levels{};
    for (std::size_t n = 0; n < kStrikes; ++n)
        levels[n] = (n % 2 ? 0.9 : 1.0) * std::min(1.0, static_cast<double>(kStrikes - n) / 6.0);
    Clip clip("crossing_bell", kRate, kBellStrikeEvery * kStrikes + 1.5);
    ringBell(clip, levels.data(), kStrikes, false);
    clip.normalise(-3.0);
    clip.fadeEdges(0.002, 0.3);
    return clip;
}

namespace {

// One "buk" of a chicken: pitch glides from start to peak (at 35 %) then to end, through three
// formants; formantScale opens the first two wider.
struct Burst {
    double start;
    double length;
    double startHz;
    double peakHz;
    double endHz;
    double formantScale;
    double level;
};

void voiceBurst(Clip& clip, Noise& noise, const Burst& burst, bool wrap) {
    Oscillator voice(kRate);
    Biquad first = Biquad::bandpass(kRate, 850.0 * burst.formantScale, 5.0);
    Biquad second = Biquad::bandpass(kRate, 1750.0 * burst.formantScale, 6.0);
    Biquad third = Biquad::bandpass(kRate, 3000.0, 8.0);
    const std::size_t start = clip.frameAt(burst.start);
    // Let the formants ring out briefly after the voice stops.
    const std::size_t frames = clip.frameAt(burst.length + 0.03);
    for (std::size_t j = 0; j < frames; ++j) {
        const double t = clip.timeAt(j);
        const double u = t / burst.length;
        const double hz = u < 0.35 ? burst.startHz + (burst.peakHz - burst.startHz) * u / 0.35
                                   : burst.peakHz + (burst.endHz - burst.peakHz) *
                                                        std::min(1.0, (u - 0.35) / 0.65);
        const double level = std::min(1.0, t / 0.004) * (u < 1.0 ? std::pow(1.0 - u, 0.8) : 0.0);
        const double source = (0.8 * voice.saw(hz) + 0.25 * noise.white()) * level;
        const double shaped =
            first.process(source) + 0.8 * second.process(source) + 0.35 * third.process(source);
        if (wrap)
            clip.addWrapped(start + j, burst.level * shaped);
        else
            clip.add(start + j, burst.level * shaped);
    }
}

} // namespace

Clip makeCluck() {
    constexpr double kLength = 0.4;
    Clip clip("cluck", kRate, kLength);
    Noise noise(0x5eed0301);
    // "buk, buk, ba-gawk": the last burst opens its formants wider.
    constexpr std::array<Burst, 3> kBursts{{
        {0.0, 0.06, 450.0, 480.0, 390.0, 1.0, 0.8},
        {0.1, 0.055, 460.0, 490.0, 400.0, 1.0, 0.7},
        {0.19, 0.17, 380.0, 620.0, 430.0, 1.15, 1.0},
    }};
    for (const Burst& burst : kBursts)
        voiceBurst(clip, noise, burst, false);
    clip.normalise(-2.0);
    clip.fadeEdges(0.002, 0.02);
    return clip;
}

Clip makeChickenRun() {
    constexpr double kLength = 1.2;
    constexpr int kSteps = 12;
    Clip clip("chicken_run", kRate, kLength);
    Noise noise(0x5eed0501);
    // Quick feet on tarmac: a soft scratch per step, left and right a little different.
    for (int n = 0; n < kSteps; ++n) {
        Biquad scratch = Biquad::bandpass(kRate, n % 2 ? 1900.0 : 1500.0, 1.2);
        const std::size_t first = clip.frameAt(kLength * n / kSteps);
        for (std::size_t j = 0; j < clip.frameAt(0.04); ++j) {
            const double t = clip.timeAt(j);
            clip.addWrapped(first + j, (n % 2 ? 0.35 : 0.5) * scratch.process(noise.white()) *
                                           strike(t, 0.001, 0.008));
        }
    }
    // And alarmed clucking over them: "buk, buk ... ba-gawk".
    constexpr std::array<Burst, 3> kBursts{{
        {0.15, 0.05, 480.0, 520.0, 420.0, 1.0, 0.55},
        {0.27, 0.05, 490.0, 530.0, 430.0, 1.0, 0.5},
        {0.7, 0.16, 400.0, 660.0, 450.0, 1.15, 0.7},
    }};
    for (const Burst& burst : kBursts)
        voiceBurst(clip, noise, burst, true);
    clip.normalise(-3.0);
    return clip;
}

Clip makeDeathPuff() {
    constexpr double kLength = 0.5;
    Clip clip("death_puff", kRate, kLength);
    Noise noise(0x5eed0401);
    // Two stages for a soft 24 dB/octave roll-off: a puff, not a hiss.
    Biquad soften = Biquad::lowpass(kRate, 2800.0, 0.7);
    Biquad soften2 = Biquad::lowpass(kRate, 2800.0, 0.7);
    Oscillator body(kRate);
    for (std::size_t i = 0; i < clip.frames(); ++i) {
        const double t = clip.timeAt(i);
        const double cutoff = 250.0 + 2600.0 * std::exp(-t / 0.08);
        soften.setLowpass(cutoff, 0.7);
        soften2.setLowpass(cutoff, 0.7);
        const double air = soften2.process(soften.process(noise.white())) * strike(t, 0.006, 0.11);
        const double thud =
            0.35 * body.sine(55.0 + 60.0 * std::exp(-t / 0.05)) * strike(t, 0.004, 0.07);
        clip.samples[i] = static_cast<float>(air + thud);
    }
    clip.normalise(-3.0);
    clip.fadeEdges(0.003, 0.12);
    return clip;
}
