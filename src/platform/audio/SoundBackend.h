#pragma once

namespace platform {

struct AudioClip;

// What the sound manager tells the audio device. The manager owns all timing and bookkeeping;
// a backend only plays. Gains are 0 to 1 and already include global volumes and 3D fall-off;
// pan is -1 (left) to 1 (right). Called on the main thread only.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;

    // Starts a voice for the clip; returns its id (> 0, never reused), or 0 when the device
    // cannot play it (no free channel, unreadable file).
    virtual int startVoice(const AudioClip& clip, bool loop, float gain, float pan) = 0;
    virtual void setVoiceMix(int voice, float gain, float pan) = 0;
    virtual void pauseVoice(int voice) = 0;
    virtual void resumeVoice(int voice) = 0;
    // Ends the voice at once; its id is dead afterwards.
    virtual void stopVoice(int voice) = 0;
    // Whether the device ended the voice by itself (clip over, channel lost). A backend without
    // a device answers false and leaves the timing to the manager.
    virtual bool voiceFinished(int voice) const = 0;

    // One music track at a time: playing a new one replaces the old. fadeIn in seconds (0 for
    // none); the fade acts on top of the gain, so setMusicGain during a fade is fine.
    virtual bool playMusic(const AudioClip& clip, bool loop, float gain, float fadeIn) = 0;
    virtual void setMusicGain(float gain) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // Fades the music out over fadeOut seconds and then ends it; 0 ends it at once.
    virtual void stopMusic(float fadeOut) = 0;
    virtual bool musicFinished() const = 0;
};

} // namespace platform
