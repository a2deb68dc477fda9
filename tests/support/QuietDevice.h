#pragma once

#include "platform/audio/SoundBackend.h"

namespace tapstop::test {

// A sound device that plays nothing and records nothing: voices get fresh ids, none ends by
// itself, music always starts.
class QuietDevice : public platform::SoundBackend {
public:
    int startVoice(const platform::AudioClip&, bool, float, platform::VoicePlace) override {
        return ++lastVoice_;
    }
    void setVoiceMix(int, float, platform::VoicePlace) override {}
    void pauseVoice(int) override {}
    void resumeVoice(int) override {}
    void stopVoice(int) override {}
    bool voiceFinished(int) const override { return false; }
    bool playMusic(const platform::AudioClip&, bool, float, float) override { return true; }
    void setMusicGain(float) override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void stopMusic(float) override {}
    bool musicFinished() const override { return false; }

private:
    int lastVoice_ = 0;
};

} // namespace tapstop::test
