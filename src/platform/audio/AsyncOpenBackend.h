#pragma once

#include <functional>
#include <future>
#include <memory>

#include "platform/audio/SoundBackend.h"

namespace platform {

// A sound backend whose device is opened on a worker thread, so that a slow device (or a system
// that takes a tenth of a second to find it has none) does not hold up the game's start. The
// first call waits for the opening to end; by then it usually has, as the first sound comes
// after the first picture. An opener that gives nothing or throws leaves the game silent.
//
// The opener runs while the main thread goes on: it must touch nothing the main thread uses.
class AsyncOpenBackend final : public SoundBackend {
public:
    using Opener = std::function<std::unique_ptr<SoundBackend>()>;
    // Called on the main thread once the opening is known, with whether a device came; a caller
    // that started a library for the device stops it here when none did.
    using Settled = std::function<void(bool opened)>;

    explicit AsyncOpenBackend(Opener open, Settled settled = {});
    // Waits for an opening still under way: the worker never outlives the backend.
    ~AsyncOpenBackend() override;
    AsyncOpenBackend(const AsyncOpenBackend&) = delete;
    AsyncOpenBackend& operator=(const AsyncOpenBackend&) = delete;

    // The opened device, or a silent backend; waits for the opening the first time.
    SoundBackend& device() const;

    int startVoice(const AudioClip& clip, bool loop, float gain, VoicePlace place) override;
    void setVoiceMix(int voice, float gain, VoicePlace place) override;
    void pauseVoice(int voice) override;
    void resumeVoice(int voice) override;
    void stopVoice(int voice) override;
    bool voiceFinished(int voice) const override;

    bool playMusic(const AudioClip& clip, bool loop, float gain, float fadeIn) override;
    void setMusicGain(float gain) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(float fadeOut) override;
    bool musicFinished() const override;

private:
    // Taken at the first call, whether or not it changes anything.
    mutable std::future<std::unique_ptr<SoundBackend>> opening_;
    Settled settled_;
    mutable std::unique_ptr<SoundBackend> device_;
};

} // namespace platform
