#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <SDL_mixer.h>

#include "platform/audio/SoundBackend.h"

namespace tapstop::frontend {

// Sound output through SDL2_mixer: the music as the mixer's one music stream, every other sound
// on one of kChannels mixing channels with its own volume and the mixer's positional effect
// (angle and distance from the listener: left-right panning and distance attenuation). Files are
// loaded once, on first use, and kept until the backend goes. Main thread only.
class MixerBackend final : public platform::SoundBackend {
public:
    static constexpr int kChannels = 32;
    static constexpr int kFrequency = 44100;

    // Opens the default audio device (SDL's audio subsystem is started here and stopped by the
    // destructor). nullptr when there is none, with the reason in *error.
    static std::unique_ptr<MixerBackend> open(std::string* error = nullptr);
    // Opens the device with SDL's audio already started by the caller; the backend stops it
    // when it goes. Touches only the mixer and the device, so it may run on another thread while
    // nothing else uses them.
    static std::unique_ptr<MixerBackend> openDevice(std::string* error = nullptr);
    ~MixerBackend() override;
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

    int startVoice(const platform::AudioClip& clip, bool loop, float gain,
                   platform::VoicePlace place) override;
    void setVoiceMix(int voice, float gain, platform::VoicePlace place) override;
    void pauseVoice(int voice) override;
    void resumeVoice(int voice) override;
    void stopVoice(int voice) override;
    bool voiceFinished(int voice) const override;

    bool playMusic(const platform::AudioClip& clip, bool loop, float gain, float fadeIn) override;
    void setMusicGain(float gain) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(float fadeOut) override;
    bool musicFinished() const override;

    // The mixing channel a voice plays on, or -1 once it is over (its channel may be reused).
    int channelOf(int voice) const;

private:
    MixerBackend();
    Mix_Chunk* chunk(const platform::AudioClip& clip);
    Mix_Music* track(const platform::AudioClip& clip);
    // Sets the channel's positional effect; says once if the mixer refuses it.
    void place(int channel, platform::VoicePlace where);
    // Whether the file can be loaded at all; says why not once per clip.
    bool hasFile(const platform::AudioClip& clip);

    // By path; nullptr remembers a file that failed, so it is not read again.
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_map<std::string, Mix_Music*> tracks_;
    // Names of the clips already reported as having no file.
    std::unordered_set<std::string> reported_;
    // The voice on each channel (0 for none); a channel the device finished keeps it until
    // another voice takes the channel.
    std::vector<int> channelVoice_;
    std::unordered_map<int, int> voiceChannel_;
    int lastVoice_ = 0;
    bool warnedBusy_ = false;
    bool warnedPlace_ = false;
};

// The mixer backend, its device opened on a worker thread while the game starts; when no device
// opens, the silent backend after one warning in the log, so that the game runs on without sound.
std::unique_ptr<platform::SoundBackend> makeMixerBackend();

} // namespace tapstop::frontend
