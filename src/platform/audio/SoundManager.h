#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/AudioCategory.h"
#include "platform/audio/AudioHandle.h"

namespace platform {

class Object;
class SoundBackend;
class Time;
struct AudioClip;

// Plays music and sounds as handles with ids (> 0, ever increasing, never reused). The engine
// calls update() once per frame at the end of the frame: it starts the voices asked for during
// the frame, releases handles that ended, follows source objects and mixes 3D sounds against
// the listener, the scene's main camera. Time is real time, so sounds run on while the game is
// frozen at time scale 0; only pausing stops a handle's clock. For timing, whatever is asked
// during a frame happens at that frame's update: a sound's clock starts there, and a pause or
// resume counts from there. Main thread only.
class SoundManager {
public:
    // nullptr means the silent recording backend.
    explicit SoundManager(std::unique_ptr<SoundBackend> backend);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // The one music track: it replaces the music playing (unless that is the same clip, which
    // then keeps playing and takes the new volume and persistence). persist keeps it across
    // scene loads. fadeIn and fadeOut are seconds; fadeOut is what a fade-out stop takes.
    int playMusic(const AudioClip* clip, float volume, bool loop, bool persist, float fadeIn,
                  float fadeOut);
    // A sound effect. With a source object it follows that object and is fully positional
    // (spatial blend 1) until told otherwise; without one it is heard the same everywhere.
    int playSound(const AudioClip* clip, float volume = 1.0f, bool loop = false,
                  Object* sourceObject = nullptr);
    // An interface sound: its own category, never positional, kept across scene loads.
    int playUISound(const AudioClip* clip, float volume = 1.0f);
    // The sound of an AudioSource component (category Source), following its object.
    int playSourceSound(const AudioClip* clip, float volume, bool loop, Object& source);

    // The handle of an id, or nullptr once it has been released (or for an id never given).
    AudioHandle* getAudio(int id);
    const AudioHandle* getAudio(int id) const;
    std::size_t handleCount() const { return handles_.size(); }

    // Global volumes, 0 to 1 (clamped), multiplied into every handle of the category at once.
    void setGlobalMusicVolume(float volume) { setGlobalVolume(AudioCategory::Music, volume); }
    void setGlobalSoundsVolume(float volume) { setGlobalVolume(AudioCategory::Sound, volume); }
    void setGlobalUISoundsVolume(float volume) { setGlobalVolume(AudioCategory::UISound, volume); }
    float globalMusicVolume() const { return globalVolume(AudioCategory::Music); }
    float globalSoundsVolume() const { return globalVolume(AudioCategory::Sound); }
    void setGlobalVolume(AudioCategory category, float volume);
    float globalVolume(AudioCategory category) const;

    // Pauses (resumes) every handle of the category playing now; sounds started later are not
    // affected. The other categories keep playing.
    void pauseAll(AudioCategory category);
    void resumeAll(AudioCategory category);
    // Stops every handle; all are released at the next update.
    void stopAll();

    SoundBackend& backend() { return *backend_; }
    // A volume as handles keep it: 0 to 1, anything not a number is 0.
    static float clampVolume(float volume);

    void update(const Time& time);
    // Stops and releases, at once, every handle not kept across scene loads.
    void sceneChanged();
    // Called before an object is freed: handles following it stay where it was; looping ones
    // are stopped too, since nothing could place or end them any more.
    void forgetObject(const Object& object);

private:
    friend class AudioHandle;
    struct Listener {
        bool valid = false;
        glm::vec3 position{0.0f};
        glm::vec3 right{1.0f, 0.0f, 0.0f};
    };

    // A new handle at this volume (clamped); `what` names the caller in the warning for a
    // missing clip, and `owner`, if any, the object it plays on.
    AudioHandle& create(const AudioClip* clip, AudioCategory category, float volume,
                        const char* what, const Object* owner = nullptr);
    // Makes the handle follow an object, starting from where it is now.
    static void attach(AudioHandle& h, Object& source);
    // The gain the device should play at: own and global volume (the 3D fall-off is the place's).
    static float deviceGain(const AudioHandle& h);
    int nextId();
    void findListener();
    void placeInSpace(AudioHandle& h);
    void start(AudioHandle& h);
    // Sends the handle's gain and place to the device when they changed.
    void pushMix(AudioHandle& h);
    bool deviceFinished(const AudioHandle& h) const;
    void haltVoice(AudioHandle& h);
    void pauseHandle(AudioHandle& h);
    void resumeHandle(AudioHandle& h);
    void fadeOutHandle(AudioHandle& h);

    using Handles = std::map<int, std::unique_ptr<AudioHandle>>;
    // Takes a handle out (its voice already halted), keeping its storage for the next sound.
    Handles::iterator release(Handles::iterator it);

    std::unique_ptr<SoundBackend> backend_;
    Handles handles_;
    // Released handles with their map entries, made anew in place for later sounds, so that
    // play does not allocate for each one.
    std::vector<Handles::node_type> spare_;
    float globals_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int lastId_ = 0;
    bool clockStarted_ = false;
    double lastUpdate_ = 0.0;
    Listener listener_;
};

} // namespace platform
