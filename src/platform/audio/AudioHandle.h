#pragma once

#include <glm/glm.hpp>

#include "platform/audio/AudioCategory.h"
#include "platform/audio/AudioSourceSettings.h"
#include "platform/audio/SoundBackend.h"

namespace platform {

class Object;
class SoundManager;
struct AudioClip;

// One sound or music track playing through the SoundManager, found by its id with
// SoundManager::getAudio. Owned by the manager: a pointer to it is valid until the handle is
// released (at the update after it finished or was stopped, or at a scene change), so code that
// keeps a sound across frames keeps its id and looks the handle up again.
//
// The device voice starts at the manager's next update (the end of the frame), so settings made
// right after playing (volume, 3D distances, spatial blend) apply from the first sample.
class AudioHandle {
public:
    AudioHandle(const AudioHandle&) = delete;
    AudioHandle& operator=(const AudioHandle&) = delete;

    int id() const { return id_; }
    AudioCategory category() const { return category_; }
    bool loop() const { return loop_; }
    // Kept across scene loads: music asked to persist, and interface sounds.
    bool persists() const { return persist_; }

    // Own volume, 0 to 1.
    float volume() const { return volume_; }
    // The volume the handle is heading for: its own volume, or 0 once a fade-out stop began.
    float targetVolume() const { return stopping_ ? 0.0f : volume_; }
    // Own volume times the global volume of its category (before the 3D fall-off).
    float effectiveVolume() const;
    // Sets the own volume (clamped to 0..1); the device hears it at once.
    void setVolume(float volume);

    // 3D placement, read at each update.
    AudioSourceSettings& audioSource() { return settings_; }
    const AudioSourceSettings& audioSource() const { return settings_; }
    void set3DMinDistance(float distance) { settings_.minDistance = distance; }
    void set3DMaxDistance(float distance) { settings_.maxDistance = distance; }

    // The object the sound follows, or nullptr (never placed, or its object was destroyed).
    Object* sourceObject() const { return source_; }
    // World position: the source object's as of the last update, kept when the object goes.
    const glm::vec3& position() const { return position_; }

    // Ends the sound now; the handle is released at the next update.
    void stop();
    // Sets the target volume to 0 and marks the handle stopping. With a fade-out time of 0 (every
    // sound, and music played without one) it is silent and stopped from the next update on,
    // which releases it; otherwise the device fades it over the fade-out time, then it goes.
    void fadeOutStop();
    // Pausing and resuming take effect on the device at once; paused time is not played time.
    void pause();
    void resume();

    // Neither paused, nor stopped, nor over. A handle that is fading out still plays.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    bool isStopping() const { return stopping_; }
    // Real seconds heard so far, counted from the update that started it, pauses left out.
    double playedSeconds() const { return played_; }
    // What the device was last told: the gain (own and global volume) and where the voice is
    // placed (angle and distance from the listener; {0, 0} for music and unplaced sounds).
    float deviceGain() const { return sentGain_; }
    VoicePlace place() const { return sentPlace_; }
    // The loudness heard: the device gain less the fall-off of the distance.
    float gain() const {
        return sentGain_ * static_cast<float>(255 - sentPlace_.distance) / 255.0f;
    }
    // The device voice of a sound once started, else 0; music has none (it is the one track).
    int voice() const { return voice_; }

private:
    friend class SoundManager;
    AudioHandle(SoundManager& manager, int id, const AudioClip* clip, AudioCategory category);

    SoundManager* manager_;
    int id_;
    const AudioClip* clip_;
    AudioCategory category_;
    bool loop_ = false;
    bool persist_ = false;
    float volume_ = 1.0f;
    float fadeIn_ = 0.0f;
    float fadeOut_ = 0.0f;
    AudioSourceSettings settings_;
    Object* source_ = nullptr;
    bool placed_ = false; // has a position in the world (it followed an object)
    glm::vec3 position_{0.0f};

    int voice_ = 0;        // device voice, 0 before it starts (music uses the track)
    bool started_ = false; // the device was asked to play it
    bool live_ = false;    // the device still plays it (or holds it paused)
    bool paused_ = false;
    bool stopping_ = false;
    bool over_ = false;       // stopped or ended: released at the next update
    bool wasRunning_ = false; // heard since the last update, so that time counts
    double played_ = 0.0;
    double stoppingFor_ = 0.0;
    VoicePlace spatialPlace_;
    float sentGain_ = 0.0f;
    VoicePlace sentPlace_;
};

} // namespace platform
