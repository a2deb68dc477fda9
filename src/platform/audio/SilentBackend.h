#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>

#include "platform/audio/SoundBackend.h"

namespace platform {

// One call the sound manager made, for tests and traces. voice is 0 for music calls; seconds
// is the fade time of playMusic and stopMusic.
struct SoundCall {
    std::string op; // start, mix, pause, resume, stop, playMusic, musicGain, pauseMusic,
                    // resumeMusic, stopMusic
    int voice = 0;
    std::string clip;
    float gain = 0.0f;
    VoicePlace place;
    float seconds = 0.0f;
};

// The backend of headless runs and tests: no device. It plays nothing, never ends a voice by
// itself (clip lengths are timed by the manager) and records every call in order.
class SilentBackend final : public SoundBackend {
public:
    // What a live voice (or the music) was last told.
    struct Voice {
        std::string clip;
        bool loop = false;
        bool paused = false;
        float gain = 0.0f;
        VoicePlace place;
        // What a listener hears of it: the gain less the fall-off of its distance.
        float heard() const { return gain * static_cast<float>(255 - place.distance) / 255.0f; }
    };

    // Only the newest calls are kept, so that long headless runs stay small.
    static constexpr std::size_t kMaxCalls = 65536;

    int startVoice(const AudioClip& clip, bool loop, float gain, VoicePlace place) override;
    void setVoiceMix(int voice, float gain, VoicePlace place) override;
    void pauseVoice(int voice) override;
    void resumeVoice(int voice) override;
    void stopVoice(int voice) override;
    bool voiceFinished(int) const override { return false; }

    bool playMusic(const AudioClip& clip, bool loop, float gain, float fadeIn) override;
    void setMusicGain(float gain) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(float fadeOut) override;
    bool musicFinished() const override { return !musicPlaying_; }

    const std::deque<SoundCall>& calls() const { return calls_; }
    // Number of recorded calls with this op.
    int count(const std::string& op) const;
    // The live voice, or nullptr once stopped or never started.
    const Voice* voice(int id) const;
    std::size_t liveVoices() const { return voices_.size(); }
    // The music, or nullptr when none plays (a fading track counts until its stop is final).
    const Voice* music() const { return musicPlaying_ ? &music_ : nullptr; }

private:
    void record(SoundCall call);

    std::deque<SoundCall> calls_;
    std::map<int, Voice> voices_;
    Voice music_;
    bool musicPlaying_ = false;
    int lastVoice_ = 0;
};

} // namespace platform
