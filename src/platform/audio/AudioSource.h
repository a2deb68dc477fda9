#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {

struct AudioClip;

// A sound placed in a scene, played through the SoundManager in the Source category: its
// volume is its own (no global volume applies) and pausing the Sound category leaves it playing.
// It follows its object. Field changes reach the playing sound each frame; setVolume at once.
class AudioSource : public Component {
public:
    const AudioClip* clip = nullptr;
    float volume = 1.0f; // 0 to 1
    bool loop = false;
    bool playOnAwake = true;    // plays each time it is enabled
    float spatialBlend = 0.0f;  // 0 is heard the same everywhere, 1 is fully positional
    float minDistance = 1.0f;   // world units of full loudness
    float maxDistance = 500.0f; // world units where it falls silent

    static void describe(FieldTable<AudioSource>& t);

    // Starts the clip from the beginning (again, if it was playing). Only while the component
    // is enabled and its object active; otherwise a warning and nothing plays.
    void play();
    void stop();
    bool isPlaying() const;
    void setVolume(float v);
    // The sound manager's id of the sound playing, or 0.
    int audioId() const { return id_; }

    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    void applySettings();

    int id_ = 0;
};

} // namespace platform
