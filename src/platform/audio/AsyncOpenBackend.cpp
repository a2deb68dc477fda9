/*
 * Starts the opener in the constructor and forwards each sound call to whatever it produced. Every
 * forwarder goes through device(), which collects the result once, puts a SilentBackend in place
 * of a missing device and reports the outcome. It changes members without a lock, even from const
 * methods, so calls must come from one thread.
 */
#include "platform/audio/AsyncOpenBackend.h"

#include <exception>
#include <string>

#include "platform/audio/SilentBackend.h"
#include "platform/core/Log.h"

namespace platform {

AsyncOpenBackend::AsyncOpenBackend(Opener open, Settled settled)
    : opening_(std::async(std::launch::async, std::move(open))), settled_(std::move(settled)) {}

AsyncOpenBackend::~AsyncOpenBackend() {
    // The future is still valid only if no call has collected it. Going through device() also
    // makes sure that settled_ hears the outcome when no sound was ever played.
    if (opening_.valid())
        device();
    device_.reset();
}

SoundBackend& AsyncOpenBackend::device() const {
    if (device_)
        return *device_;
    bool opened = false;
    try {
        // get waits for the worker, rethrows what the opener threw and leaves the future invalid,
        // so it may run only once; the check on device_ above ensures that.
        device_ = opening_.get();
        opened = device_ != nullptr;
    } catch (const std::exception& e) {
        Log::warning(std::string("Sound is off: opening the device failed: ") + e.what());
    }
    // Reached with null both when the opener gave nothing and when it threw.
    if (!device_)
        device_ = std::make_unique<SilentBackend>();
    // Called after device_ is set, so a callback that uses this backend gets the device at once
    // instead of collecting the future again.
    if (settled_)
        settled_(opened);
    return *device_;
}

int AsyncOpenBackend::startVoice(const AudioClip& clip, bool loop, float gain, VoicePlace place) {
    return device().startVoice(clip, loop, gain, place);
}
void AsyncOpenBackend::setVoiceMix(int voice, float gain, VoicePlace place) {
    device().setVoiceMix(voice, gain, place);
}
void AsyncOpenBackend::pauseVoice(int voice) {
    device().pauseVoice(voice);
}
void AsyncOpenBackend::resumeVoice(int voice) {
    device().resumeVoice(voice);
}
void AsyncOpenBackend::stopVoice(int voice) {
    device().stopVoice(voice);
}
bool AsyncOpenBackend::voiceFinished(int voice) const {
    return device().voiceFinished(voice);
}
bool AsyncOpenBackend::playMusic(const AudioClip& clip, bool loop, float gain, float fadeIn) {
    return device().playMusic(clip, loop, gain, fadeIn);
}
void AsyncOpenBackend::setMusicGain(float gain) {
    device().setMusicGain(gain);
}
void AsyncOpenBackend::pauseMusic() {
    device().pauseMusic();
}
void AsyncOpenBackend::resumeMusic() {
    device().resumeMusic();
}
void AsyncOpenBackend::stopMusic(float fadeOut) {
    device().stopMusic(fadeOut);
}
bool AsyncOpenBackend::musicFinished() const {
    return device().musicFinished();
}

} // namespace platform
