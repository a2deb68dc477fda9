/*
 * Renders a looping backing track by laying out notes on a bar grid and mixing them into one mono
 * clip. makeMusic() walks the bars, picks each one's chord and calls the instrument functions with
 * start times in seconds; the melody is laid on top from its own table. Every instrument builds
 * fresh oscillators and filters per note and adds through addWrapped(), so notes may overlap
 * freely and a tail past the end carries on at the start. Levels are only relative until the final
 * normalise().
 */
#include "Music.h"

#include "Biquad.h"
#include "Envelope.h"
#include "Noise.h"
#include "OnePole.h"
#include "Oscillator.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

// Mono at half rate keeps the file small; phone speakers are mono and little lives above 11 kHz.
constexpr int kRate = 22050;
// 120 beats a minute: a beat lasts 0.5 s, a bar 2 s and the 16 bars 32 s.
constexpr double kBeat = 60.0 / 120.0;
constexpr double kBar = 4.0 * kBeat;
constexpr int kBars = 16;

// Equal temperament around note 69 at 440 Hz; twelve steps double the pitch, so 81 gives 880 Hz.
double midiHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

struct Chord {
    int root;                 // bass note
    std::array<int, 3> tones; // pad voicing, led smoothly from chord to chord
};

// I - V - vi - IV in C major, once every four bars.
constexpr std::array<Chord, 4> kProgression{{
    {36, {60, 64, 67}},
    {43, {59, 62, 67}},
    {45, {57, 60, 64}},
    {41, {57, 60, 65}},
}};

// Bars and beats count from 0, with beat and beats measured in beats. {8, 3.5, 0.5, 81} starts at
// 8 * 2 + 3.5 * 0.5 = 17.75 s and fills 0.25 s.
struct Note {
    int bar;
    double beat;
    double beats;
    int midi;
};

// The tune of the second half; the first half is the bare groove, so the loop breathes.
constexpr std::array<Note, 33> kMelody{{
    {8, 0.0, 1.0, 76},  {8, 1.0, 1.0, 79},  {8, 2.0, 1.5, 84},  {8, 3.5, 0.5, 81},
    {9, 0.0, 1.0, 79},  {9, 1.0, 1.0, 74},  {9, 2.0, 1.0, 79},  {9, 3.0, 1.0, 83},
    {10, 0.0, 1.5, 81}, {10, 1.5, 0.5, 79}, {10, 2.0, 1.0, 76}, {10, 3.0, 1.0, 72},
    {11, 0.0, 1.0, 77}, {11, 1.0, 0.5, 76}, {11, 1.5, 0.5, 74}, {11, 2.0, 2.0, 72},
    {12, 0.0, 0.5, 72}, {12, 0.5, 0.5, 76}, {12, 1.0, 1.0, 79}, {12, 2.0, 1.0, 84},
    {12, 3.0, 1.0, 79}, {13, 0.0, 1.5, 83}, {13, 1.5, 0.5, 81}, {13, 2.0, 2.0, 79},
    {14, 0.0, 1.0, 76}, {14, 1.0, 1.0, 81}, {14, 2.0, 1.0, 79}, {14, 3.0, 1.0, 76},
    {15, 0.0, 1.0, 77}, {15, 1.0, 1.0, 74}, {15, 2.0, 1.0, 76}, {15, 3.0, 0.5, 74},
    {15, 3.5, 0.5, 71},
}};

// Semitones above the root for each eighth of a bar: a bouncing octave bass line.
constexpr std::array<int, 8> kBassSteps{0, 0, 12, 0, 7, 0, 12, 7};
// Which of the four arpeggio tones (three chord tones and the root an octave up) each 16th plays.
constexpr std::array<int, 16> kArpSteps{0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3};

// Runs for gate plus release. An eighth is 0.25 s and its gate 0.175 s, so with the 0.05 s release
// each note is silent before the next one starts.
void bass(Clip& clip, double start, double gate, double hz) {
    const Envelope envelope{0.004, 0.12, 0.6, 0.05};
    Oscillator saw(kRate);
    Oscillator sub(kRate);
    OnePole tone(kRate, 1500.0);
    const std::size_t first = clip.frameAt(start);
    for (std::size_t j = 0; j < clip.frameAt(envelope.length(gate)); ++j) {
        const double t = clip.timeAt(j);
        // A plucked filter: bright at the attack, round after.
        tone.setCutoff(300.0 + 1200.0 * std::exp(-t / 0.06));
        const double wave = tone.lowpass(saw.saw(hz)) + 0.6 * sub.sine(hz);
        clip.addWrapped(first + j, 0.32 * wave * envelope.at(t, gate));
    }
}

// The 0.5 s release outlasts the bar: a pad gated for 1.95 s sounds until 2.45 s, blending into
// the next chord. The last bar's pads blend into the first bar the same way.
void pad(Clip& clip, double start, double gate, double hz) {
    const Envelope envelope{0.25, 0.5, 0.8, 0.5};
    Oscillator left(kRate, 0.0);
    Oscillator right(kRate, 0.37);
    OnePole warm(kRate, 1400.0);
    OnePole warmer(kRate, 1400.0);
    const std::size_t first = clip.frameAt(start);
    for (std::size_t j = 0; j < clip.frameAt(envelope.length(gate)); ++j) {
        const double t = clip.timeAt(j);
        // Two slightly detuned saws beat slowly against each other: a wide, soft chord.
        const double wave = left.saw(hz * 0.9965) + right.saw(hz * 1.0035);
        // Two one-pole stages in series roll off more steeply than one.
        clip.addWrapped(first + j,
                        0.05 * warmer.lowpass(warm.lowpass(wave)) * envelope.at(t, gate));
    }
}

// Has no gate, because strike() decays by itself; at the 0.35 s cut it is down to about 1 % of its
// peak.
void pluck(Clip& clip, double start, double hz, double level) {
    Oscillator square(kRate);
    OnePole tone(kRate, 2600.0);
    const std::size_t first = clip.frameAt(start);
    for (std::size_t j = 0; j < clip.frameAt(0.35); ++j) {
        const double t = clip.timeAt(j);
        clip.addWrapped(first + j,
                        level * tone.lowpass(square.pulse(hz, 0.3)) * strike(t, 0.003, 0.08));
    }
}

void lead(Clip& clip, double start, double gate, double hz) {
    const Envelope envelope{0.01, 0.2, 0.7, 0.12};
    Oscillator body(kRate);
    Oscillator shine(kRate);
    const std::size_t first = clip.frameAt(start);
    for (std::size_t j = 0; j < clip.frameAt(envelope.length(gate)); ++j) {
        const double t = clip.timeAt(j);
        // Vibrato fades in, so short notes stay clean.
        const double vibrato =
            1.0 + 0.004 * std::sin(2.0 * std::numbers::pi * 5.5 * t) * std::min(1.0, t / 0.3);
        // Both oscillators share the vibrato factor, so the sine stays exactly an octave above the
        // triangle.
        const double wave = body.triangle(hz * vibrato) + 0.25 * shine.sine(2.0 * hz * vibrato);
        clip.addWrapped(first + j, 0.2 * wave * envelope.at(t, gate));
    }
}

void kick(Clip& clip, double start) {
    Oscillator drum(kRate);
    const std::size_t first = clip.frameAt(start);
    for (std::size_t j = 0; j < clip.frameAt(0.5); ++j) {
        const double t = clip.timeAt(j);
        // The pitch drops from 158 Hz at the hit towards 48 Hz, and is near 88 Hz after 35 ms.
        const double hz = 48.0 + 110.0 * std::exp(-t / 0.035);
        clip.addWrapped(first + j, 0.75 * drum.sine(hz) * strike(t, 0.001, 0.14));
    }
}

// The caller's generator is shared by all hats and claps, so reordering or adding hits changes the
// noise that later ones draw.
void hat(Clip& clip, Noise& noise, double start, double level) {
    Biquad tick = Biquad::highpass(kRate, 7000.0, 0.7);
    const std::size_t first = clip.frameAt(start);
    for (std::size_t j = 0; j < clip.frameAt(0.15); ++j) {
        const double t = clip.timeAt(j);
        clip.addWrapped(first + j, level * tick.process(noise.white()) * strike(t, 0.0005, 0.03));
    }
}

void clap(Clip& clip, Noise& noise, double start) {
    Biquad hands = Biquad::bandpass(kRate, 1500.0, 1.0);
    Oscillator body(kRate);
    const std::size_t first = clip.frameAt(start);
    for (std::size_t j = 0; j < clip.frameAt(0.4); ++j) {
        const double t = clip.timeAt(j);
        // Three quick slaps and a short tail, over a little drum tone.
        double level = strike(t - 0.02, 0.001, 0.08);
        // These slaps start at 0 and 10 ms, and the tail above supplies the third at 20 ms. Taking
        // the maximum instead of the sum keeps overlapping slaps from piling up in level.
        for (double slap : {0.0, 0.01}) {
            level = std::max(level, strike(t - slap, 0.001, 0.006));
        }
        const double wave = 0.9 * hands.process(noise.white()) * level +
                            0.3 * body.sine(190.0) * strike(t, 0.001, 0.05);
        clip.addWrapped(first + j, 0.4 * wave);
    }
}

} // namespace

Clip makeMusic() {
    Clip clip("music", kRate, kBars * kBar);
    Noise noise(0x5eed1001);
    const double eighth = kBeat / 2.0;
    const double sixteenth = kBeat / 4.0;
    for (int bar = 0; bar < kBars; ++bar) {
        // Bars 0, 4, 8 and 12 start the progression again, so 16 bars hold four whole passes and
        // the loop returns to the first chord.
        const Chord& chord = kProgression[bar % kProgression.size()];
        const double barStart = bar * kBar;
        const bool secondHalf = bar >= kBars / 2;

        for (int tone : chord.tones) {
            pad(clip, barStart, kBar - 0.05, midiHz(tone));
        }
        for (std::size_t step = 0; step < kBassSteps.size(); ++step) {
            bass(clip, barStart + step * eighth, 0.7 * eighth,
                 midiHz(chord.root + kBassSteps[step]));
        }
        // The fourth tone is an octave above the first: the chord {59, 62, 67} gives 71, 74, 79
        // and 83.
        const std::array<int, 4> arpTones{chord.tones[0] + 12, chord.tones[1] + 12,
                                          chord.tones[2] + 12, chord.tones[0] + 24};
        for (std::size_t step = 0; step < kArpSteps.size(); ++step) {
            const double accent = step % 4 == 0 ? 1.0 : 0.7;
            // The arpeggio drops from 0.09 to 0.06 when the melody enters, leaving room for it.
            // The first 16th of each beat is accented.
            pluck(clip, barStart + step * sixteenth, midiHz(arpTones[kArpSteps[step]]),
                  (secondHalf ? 0.06 : 0.09) * accent);
        }

        for (double beat : {0.0, 2.0, 2.5}) {
            kick(clip, barStart + beat * kBeat);
        }
        // In bar 15 this kick starts at 31.75 s and lasts 0.5 s, so its second half wraps into the
        // loop's start.
        if (bar % 4 == 3) {
            kick(clip, barStart + 3.5 * kBeat); // a push into the next phrase
        }
        for (int step = 0; step < 8; ++step) {
            hat(clip, noise, barStart + step * eighth, step % 2 == 1 ? 0.22 : 0.12);
        }
        // Claps join after the first pass of the chords, on the second and fourth beats of the
        // bar.
        if (bar >= 4) {
            clap(clip, noise, barStart + 1.0 * kBeat);
            clap(clip, noise, barStart + 3.0 * kBeat);
        }
    }
    for (const Note& note : kMelody) {
        // A note sounds for 90 % of its written length before its release, so repeated pitches are
        // struck apart.
        lead(clip, note.bar * kBar + note.beat * kBeat, note.beats * kBeat * 0.9,
             midiHz(note.midi));
    }
    // Must come last, since the summed voices may exceed full scale until then. No fadeEdges()
    // follows, as fading would cut a dip into the loop point.
    clip.normalise(-3.0);
    return clip;
}
