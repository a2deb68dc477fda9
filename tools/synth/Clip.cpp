/*
 * Holds the sample buffer that the synth voices mix into, and the finishing steps applied to it.
 * The constructor allocates silence, add() and addWrapped() sum into it, and normalise() and
 * fadeEdges() then rescale it in place. The mixing calls take sample indices, not frames, which
 * are the same only in mono.
 */
#include "Clip.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

Clip::Clip(std::string clipName, int rate, double seconds, int channelCount)
    : name(std::move(clipName)), sampleRate(rate), channels(channelCount) {
    if (rate <= 0 || channelCount <= 0 || seconds <= 0.0) {
        // Uses the member name, as clipName has already been moved from.
        throw std::invalid_argument("clip '" + name + "': rate, channels and length must be > 0");
    }
    samples.assign(frameAt(seconds) * static_cast<std::size_t>(channelCount), 0.0f);
}

void Clip::add(std::size_t index, double value) {
    if (index < samples.size()) {
        samples[index] += static_cast<float>(value);
    }
}

void Clip::addWrapped(std::size_t index, double value) {
    // Needs at least one sample, since the modulo divides by the length.
    samples[index % samples.size()] += static_cast<float>(value);
}

void Clip::normalise(double peakDb) {
    float peak = 0.0f;
    for (float s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    // A silent clip has no peak to divide by and stays as it is.
    if (peak == 0.0f) {
        return;
    }
    // With a peak of 0.5 and peakDb of -3 the target is 0.708, so the gain is about 1.416.
    const auto gain = static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak);
    for (float& s : samples) {
        s *= gain;
    }
}

void Clip::fadeEdges(double inSeconds, double outSeconds) {
    const std::size_t total = frames();
    // Gain for step `step` of a fade `length` frames long: 0 at step 0, near 1 at the far end.
    const auto curve = [](std::size_t step, std::size_t length) {
        const double x = static_cast<double>(step) / static_cast<double>(length);
        return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * x));
    };
    const auto scaleFrame = [&](std::size_t frame, float gain) {
        for (int c = 0; c < channels; ++c) {
            samples[frame * channels + c] *= gain;
        }
    };
    // Capped at the clip's length; a fade of zero frames skips the loop, so curve() never divides
    // by zero.
    const auto fadeIn = std::min(total, static_cast<std::size_t>(inSeconds * sampleRate));
    for (std::size_t i = 0; i < fadeIn; ++i) {
        scaleFrame(i, curve(i, fadeIn));
    }
    const auto fadeOut = std::min(total, static_cast<std::size_t>(outSeconds * sampleRate));
    for (std::size_t i = 0; i < fadeOut; ++i) {
        // Counts back from the end, so the very last frame gets gain 0.
        scaleFrame(total - 1 - i, curve(i, fadeOut));
    }
}
