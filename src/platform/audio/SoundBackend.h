#pragma once

namespace platform {

struct AudioClip;

// Where a voice is heard from, in the terms of a mixer's positional effect: `angle` in whole
// degrees clockwise from straight ahead of the listener (0 ahead, 90 right, 270 left; a stereo
// device plays front and back alike), `distance` from 0 (at the listener: full loudness) to 255
// (at the edge of hearing: silent), the loudness falling in proportion. {0, 0} is not placed.
struct VoicePlace {
    int angle = 0;
    int distance = 0;
    bool operator==(const VoicePlace&) const = default;
};

// What the sound manager tells the audio device. The manager owns all timing and bookkeeping;
// a backend only plays. Gains are 0 to 1 and include the global volumes; the 3D fall-off and
// the left-right placement come as the voice's place. Called on the main thread only.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;

    // Starts a voice for the clip; returns its id (> 0, never reused), or 0 when the device
    // cannot play it (no free channel, unreadable file).
    virtual int startVoice(const AudioClip& clip, bool loop, float gain, VoicePlace place) = 0;
    virtual void setVoiceMix(int voice, float gain, VoicePlace place) = 0;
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
