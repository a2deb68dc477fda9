/*
 * Lets a scene object play one sound at a time through the sound manager. It holds only the
 * sound's id and looks the handle up on each use, because the manager may have released it since.
 * Enabling can start the clip, each update copies the fields to the handle, and disabling or
 * destroying stops it.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

void AudioSource::describe(FieldTable<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .method("Play", &AudioSource::play)
        .method("Stop", &AudioSource::stop)
        .method("setVolume", &AudioSource::setVolume);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::warning("The audio source on '" + object().name() +
                     "' cannot play while it is disabled or its object inactive");
        return;
    }
    // Without this stop the earlier sound would play on with its id forgotten.
    stop();
    id_ = engine().sound().playSourceSound(clip, volume, loop, object());
    // The voice starts at the manager's next update, so the 3D fields set here already hold for
    // its start.
    applySettings();
}

void AudioSource::stop() {
    if (id_ == 0)
        return;
    if (AudioHandle* h = engine().sound().getAudio(id_))
        h->stop();
    id_ = 0;
}

bool AudioSource::isPlaying() const {
    if (id_ == 0)
        return false;
    const AudioHandle* h = engine().sound().getAudio(id_);
    return h && h->isPlaying();
}

void AudioSource::setVolume(float v) {
    // The field must change too, or the next applySettings would put the old volume back.
    volume = v;
    if (id_ == 0)
        return;
    if (AudioHandle* h = engine().sound().getAudio(id_))
        h->setVolume(v);
}

void AudioSource::applySettings() {
    AudioHandle* h = engine().sound().getAudio(id_);
    // The manager has released the sound, so the id is dropped and later frames skip the lookup.
    if (!h) {
        id_ = 0;
        return;
    }
    // Compares with the clamped field: a volume of 1.5 is held as 1.0 and would otherwise look
    // changed each frame.
    if (h->volume() != SoundManager::clampVolume(volume))
        h->setVolume(volume);
    h->audioSource() = AudioSourceSettings{spatialBlend, minDistance, maxDistance};
}

void AudioSource::onEnable() {
    if (playOnAwake)
        play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onUpdate() {
    if (id_ != 0)
        applySettings();
}

void AudioSource::onDestroy() {
    stop();
}

} // namespace platform
