/*
 * Gives one playing sound its controls and works out its effective volume. Changes that the device
 * must hear go through the manager, which owns the backend; the handle itself keeps only state.
 */
#include "platform/audio/AudioHandle.h"

#include "platform/audio/SoundManager.h"

namespace platform {

AudioHandle::AudioHandle(SoundManager& manager, int id, const AudioClip* clip,
                         AudioCategory category)
    : manager_(&manager), id_(id), clip_(clip), category_(category) {}

float AudioHandle::effectiveVolume() const {
    return volume_ * manager_->globalVolume(category_);
}

void AudioHandle::setVolume(float volume) {
    volume_ = SoundManager::clampVolume(volume);
    manager_->pushMix(*this);
}

// The voice is halted here, but the handle stays in the manager's map, marked over, until the next
// update releases it.
void AudioHandle::stop() {
    if (over_)
        return;
    manager_->haltVoice(*this);
    over_ = true;
}

void AudioHandle::fadeOutStop() {
    manager_->fadeOutHandle(*this);
}
void AudioHandle::pause() {
    manager_->pauseHandle(*this);
}
void AudioHandle::resume() {
    manager_->resumeHandle(*this);
}
bool AudioHandle::isPlaying() const {
    return !over_ && !paused_;
}

} // namespace platform
