/*
 * Stands in for an audio device by keeping the state of voices and music in memory and logging the
 * calls that change it. Live voices sit in a map by id, and the single music track has its own
 * slot. The state is updated first and the call recorded after it, so queries and the log agree.
 */
#include "platform/audio/SilentBackend.h"

#include <algorithm>

#include "platform/scene/AudioClip.h"

namespace platform {

void SilentBackend::record(SoundCall call) {
    // At the limit the oldest call is dropped, so count covers only the calls still kept.
    if (calls_.size() >= kMaxCalls)
        calls_.pop_front();
    calls_.push_back(std::move(call));
}

int SilentBackend::count(const std::string& op) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                          [&](const SoundCall& c) { return c.op == op; }));
}

const SilentBackend::Voice* SilentBackend::voice(int id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

int SilentBackend::startVoice(const AudioClip& clip, bool loop, float gain, VoicePlace place) {
    // Counting up before use makes the first id 1, which leaves 0 free to mean that no voice
    // started.
    const int id = ++lastVoice_;
    voices_[id] = Voice{clip.name, loop, false, gain, place};
    record({"start", id, clip.name, gain, place, 0.0f});
    return id;
}

void SilentBackend::setVoiceMix(int voice, float gain, VoicePlace place) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) {
        it->second.gain = gain;
        it->second.place = place;
    }
    // A call for an unknown or stopped voice changes no state but is still recorded, with an empty
    // clip name.
    record({"mix", voice, it == voices_.end() ? "" : it->second.clip, gain, place, 0.0f});
}

void SilentBackend::pauseVoice(int voice) {
    auto it = voices_.find(voice);
    if (it != voices_.end())
        it->second.paused = true;
    record({"pause", voice, it == voices_.end() ? "" : it->second.clip, 0.0f, {}, 0.0f});
}

void SilentBackend::resumeVoice(int voice) {
    auto it = voices_.find(voice);
    if (it != voices_.end())
        it->second.paused = false;
    record({"resume", voice, it == voices_.end() ? "" : it->second.clip, 0.0f, {}, 0.0f});
}

void SilentBackend::stopVoice(int voice) {
    auto it = voices_.find(voice);
    // The name is copied out before the erase destroys the entry that holds it.
    std::string clip = it == voices_.end() ? "" : it->second.clip;
    if (it != voices_.end())
        voices_.erase(it);
    record({"stop", voice, std::move(clip), 0.0f, {}, 0.0f});
}

bool SilentBackend::playMusic(const AudioClip& clip, bool loop, float gain, float fadeIn) {
    // Overwriting the slot replaces the old track and clears its paused flag; no separate stop is
    // recorded.
    music_ = Voice{clip.name, loop, false, gain, {}};
    musicPlaying_ = true;
    record({"playMusic", 0, clip.name, gain, {}, fadeIn});
    return true;
}

void SilentBackend::setMusicGain(float gain) {
    music_.gain = gain;
    record({"musicGain", 0, music_.clip, gain, {}, 0.0f});
}

void SilentBackend::pauseMusic() {
    music_.paused = true;
    record({"pauseMusic", 0, music_.clip, 0.0f, {}, 0.0f});
}

void SilentBackend::resumeMusic() {
    music_.paused = false;
    record({"resumeMusic", 0, music_.clip, 0.0f, {}, 0.0f});
}

void SilentBackend::stopMusic(float fadeOut) {
    // A fading track is still heard; only a final stop ends it here.
    if (fadeOut <= 0.0f)
        musicPlaying_ = false;
    record({"stopMusic", 0, music_.clip, 0.0f, {}, fadeOut});
}

} // namespace platform
