#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// One synthesised sound: samples in -1..1 (interleaved when channels > 1), written as <name>.wav.
struct Clip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;

    // Silent clip of seconds * sampleRate frames, rounded to the nearest frame.
    Clip(std::string clipName, int rate, double seconds, int channelCount = 1);

    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
    // Time of a frame in seconds, and the frame nearest a time, at this clip's rate.
    double timeAt(std::size_t frame) const { return static_cast<double>(frame) / sampleRate; }
    std::size_t frameAt(double seconds) const {
        return static_cast<std::size_t>(std::lround(seconds * sampleRate));
    }

    // Mixes into one sample; anything past the end is dropped, as a one-shot ends there.
    void add(std::size_t index, double value);
    // Mixes with the index taken modulo the length, so tails of a looping clip land where the
    // loop carries on and the seam cannot be heard.
    void addWrapped(std::size_t index, double value);
    // Scales so the highest peak sits at peakDb relative to full scale (e.g. -3).
    void normalise(double peakDb);
    // Raised-cosine fades so a one-shot starts and ends in silence, without a click.
    void fadeEdges(double inSeconds, double outSeconds);
};
