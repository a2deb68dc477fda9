/*
 * Keeps sounds and music tracks as handles in a map by id and drives the sound backend from them.
 * The play functions only create and set up a handle; update first asks the device to play it, and
 * also counts played time, releases finished handles, follows source objects and pushes changed
 * mixes. Volume changes, pauses and stops made between updates reach a live voice straight away. A
 * stopped handle stays in the map until the next update or scene change, and released ones go to a
 * small pool that create draws from.
 */
#include "platform/audio/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <new>
#include <string>

#include "platform/audio/SilentBackend.h"
#include "platform/audio/SoundBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/scene/AudioClip.h"

namespace platform {

namespace {
// Stepped clocks add frame times in doubles; a clip of 1 s must end on the frame that reaches 1 s.
constexpr double kTimeSlack = 1e-6;

int categoryIndex(AudioCategory category) {
    return static_cast<int>(category);
}

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// The place of a voice heard at `heard` of its loudness (0 to 1) and panned by `pan` (-1 left to
// 1 right): a pan turns it by up to a right angle to that side; stereo plays the back as the front.
VoicePlace placeOf(float heard, float pan) {
    const int angle = static_cast<int>(std::lround(pan * 90.0f));
    // Distance is the loss of loudness on a scale of 255. For heard 0.5 and pan -0.5, the angle is
    // -45, returned as 315, and the distance is 127.5, rounded to 128.
    const int distance =
        static_cast<int>(std::lround((1.0f - std::clamp(heard, 0.0f, 1.0f)) * 255.0f));
    return {angle < 0 ? angle + 360 : angle, distance};
}

// A fade time as handles keep it: seconds, 0 for anything negative or not a number.
float fadeSeconds(float seconds) {
    return std::max(0.0f, finiteOr(seconds, 0.0f));
}
} // namespace

// Infinity counts as not finite, like NaN, and gives 0 rather than full volume, while 1.5 gives 1.
float SoundManager::clampVolume(float volume) {
    return std::clamp(finiteOr(volume, 0.0f), 0.0f, 1.0f);
}

// Released handles kept for reuse: more than a level has sounding at once.
constexpr std::size_t kSpareHandles = 32;

SoundManager::SoundManager(std::unique_ptr<SoundBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<SilentBackend>()) {
    // Made up front, so that a level's busiest moment finds them too.
    spare_.reserve(kSpareHandles);
    for (std::size_t i = 0; i < kSpareHandles; ++i) {
        // A map node can only be made by inserting, so each spare goes in under key 0 and is taken
        // out again before the next one needs that key.
        handles_.emplace(0, std::unique_ptr<AudioHandle>(
                                new AudioHandle(*this, 0, nullptr, AudioCategory::Sound)));
        spare_.push_back(handles_.extract(handles_.begin()));
    }
}

// Live voices are ended in the body because backend_ is destroyed only after it has run.
SoundManager::~SoundManager() {
    for (auto& entry : handles_)
        haltVoice(*entry.second);
}

int SoundManager::nextId() {
    // Ids only grow; after about two billion sounds they start again at 1, skipping live ones.
    do {
        lastId_ = lastId_ == std::numeric_limits<int>::max() ? 1 : lastId_ + 1;
    } while (handles_.count(lastId_) != 0);
    return lastId_;
}

// Takes a pooled node if there is one, else allocates. The handle comes back with default settings
// apart from its volume; the caller fills in loop, fades and source before the next update starts
// it.
AudioHandle& SoundManager::create(const AudioClip* clip, AudioCategory category, float volume,
                                  const char* what, const Object* owner) {
    const int id = nextId();
    Handles::iterator it;
    if (spare_.empty()) {
        it = handles_
                 .emplace(id,
                          std::unique_ptr<AudioHandle>(new AudioHandle(*this, id, clip, category)))
                 .first;
    } else {
        Handles::node_type node = std::move(spare_.back());
        spare_.pop_back();
        // The node is out of the map, so its key may be changed. The handle is then rebuilt at the
        // same address, which the node's unique_ptr goes on owning, so nothing of the previous
        // sound is left and no new node is allocated.
        node.key() = id;
        AudioHandle* reused = node.mapped().get();
        reused->~AudioHandle();
        ::new (static_cast<void*>(reused)) AudioHandle(*this, id, clip, category);
        it = handles_.insert(std::move(node)).position;
    }
    AudioHandle& h = *it->second;
    if (!clip) {
        // Still a real handle, so that callers may set it up and stop it like any other.
        const std::string caller =
            owner ? std::string(what) + " on '" + owner->name() + "'" : std::string(what);
        Log::warning(caller + ": no sound clip given, nothing plays (audio id " +
                     std::to_string(id) + ")");
        // Being over, the handle is released by update before the length check or start can read
        // the null clip.
        h.over_ = true;
    }
    h.volume_ = clampVolume(volume);
    return h;
}

// Does not silence anything: callers halt the voice first. The next position is taken before
// extract makes the iterator invalid, and loops must go on from the returned one. When the pool is
// full, the node and its handle are destroyed on return.
SoundManager::Handles::iterator SoundManager::release(Handles::iterator it) {
    const auto next = std::next(it);
    Handles::node_type node = handles_.extract(it);
    if (spare_.size() < kSpareHandles)
        spare_.push_back(std::move(node));
    return next;
}

void SoundManager::attach(AudioHandle& h, Object& source) {
    h.source_ = &source;
    h.placed_ = true;
    h.position_ = source.transform().position();
}

float SoundManager::deviceGain(const AudioHandle& h) {
    return clampVolume(h.effectiveVolume());
}

// Asking for the track already playing keeps it running from where it is and only updates persist,
// fade-out and volume; its loop flag and fade-in stay as they were. A track that is fading out
// does not match, so it is stopped and the clip starts afresh.
int SoundManager::playMusic(const AudioClip* clip, float volume, bool loop, bool persist,
                            float fadeIn, float fadeOut) {
    for (auto& entry : handles_) {
        AudioHandle& h = *entry.second;
        if (clip && h.category_ == AudioCategory::Music && h.clip_ == clip && !h.over_ &&
            !h.stopping_) {
            h.persist_ = persist;
            h.fadeOut_ = fadeSeconds(fadeOut);
            h.setVolume(volume);
            return h.id_;
        }
    }
    // The old track is halted here, before the new one starts at the next update. Its handle is no
    // longer live by then, so releasing it cannot stop the new track.
    for (auto& entry : handles_)
        if (entry.second->category_ == AudioCategory::Music)
            entry.second->stop();
    AudioHandle& h = create(clip, AudioCategory::Music, volume, "playMusic");
    h.loop_ = loop;
    h.persist_ = persist;
    h.fadeIn_ = fadeSeconds(fadeIn);
    h.fadeOut_ = fadeSeconds(fadeOut);
    return h.id_;
}

int SoundManager::playSound(const AudioClip* clip, float volume, bool loop, Object* sourceObject) {
    AudioHandle& h = create(clip, AudioCategory::Sound, volume, "playSound");
    h.loop_ = loop;
    // A sound given an object is fully positional by default; the caller can still change the
    // blend through the handle.
    if (sourceObject) {
        attach(h, *sourceObject);
        h.settings_.spatialBlend = 1.0f;
    }
    return h.id_;
}

int SoundManager::playUISound(const AudioClip* clip, float volume) {
    AudioHandle& h = create(clip, AudioCategory::UISound, volume, "playUISound");
    h.persist_ = true;
    return h.id_;
}

int SoundManager::playSourceSound(const AudioClip* clip, float volume, bool loop, Object& source) {
    AudioHandle& h = create(clip, AudioCategory::Source, volume, "AudioSource", &source);
    h.loop_ = loop;
    // The blend stays at 0 here; AudioSource copies its own settings to the handle right after
    // this call.
    attach(h, source);
    return h.id_;
}

// A released handle may live on in the pool, but it has left the map, so its old id gives nullptr.
AudioHandle* SoundManager::getAudio(int id) {
    auto it = handles_.find(id);
    return it == handles_.end() ? nullptr : it->second.get();
}

const AudioHandle* SoundManager::getAudio(int id) const {
    auto it = handles_.find(id);
    return it == handles_.end() ? nullptr : it->second.get();
}

void SoundManager::setGlobalVolume(AudioCategory category, float volume) {
    // Stored before the loop, since pushMix reads it back through effectiveVolume.
    globals_[categoryIndex(category)] = clampVolume(volume);
    for (auto& entry : handles_)
        if (entry.second->category_ == category)
            pushMix(*entry.second);
}

float SoundManager::globalVolume(AudioCategory category) const {
    return globals_[categoryIndex(category)];
}

void SoundManager::pauseAll(AudioCategory category) {
    for (auto& entry : handles_)
        if (entry.second->category_ == category)
            pauseHandle(*entry.second);
}

void SoundManager::resumeAll(AudioCategory category) {
    for (auto& entry : handles_)
        if (entry.second->category_ == category)
            resumeHandle(*entry.second);
}

// Stopping only marks handles and halts voices, so the map does not change under the loop.
void SoundManager::stopAll() {
    for (auto& entry : handles_)
        entry.second->stop();
}

// For each handle the order is: count time, decide whether it is over, release it or place it,
// then start it or push its mix. The end is decided before the start, so a sound stopped before
// its first update never reaches the device.
void SoundManager::update(const Time& time) {
    const double now = time.realtimeSinceStartup();
    // The first update has no earlier time to measure from and counts 0; a clock that steps back
    // also counts 0.
    const double dt = clockStarted_ ? std::max(0.0, now - lastUpdate_) : 0.0;
    clockStarted_ = true;
    lastUpdate_ = now;
    findListener();

    for (auto it = handles_.begin(); it != handles_.end();) {
        AudioHandle& h = *it->second;
        // Time counts only if the last update left the sound running, so the frame in which it
        // starts adds nothing.
        if (h.wasRunning_) {
            h.played_ += dt;
            if (h.stopping_)
                h.stoppingFor_ += dt;
        }
        // A stopping handle ends at once if there is nothing to fade: no fade time, paused, or
        // never started. Otherwise it waits out the fade: with 1 s and updates every 0.25 s, it is
        // over at the fourth.
        if (!h.over_ && h.stopping_)
            h.over_ = h.fadeOut_ <= 0.0f || h.paused_ || !h.started_ ||
                      h.stoppingFor_ + kTimeSlack >= h.fadeOut_ || deviceFinished(h);
        // Loops have no end by length; only the device can finish them. The slack matters because
        // adding 0.1 ten times in doubles gives slightly less than 1, which would make a 1 s clip
        // last one frame more.
        if (!h.over_ && h.started_ && !h.paused_)
            h.over_ = (!h.loop_ && h.played_ + kTimeSlack >= h.clip_->length) || deviceFinished(h);
        if (h.over_) {
            haltVoice(h);
            it = release(it);
            continue;
        }
        if (h.source_)
            h.position_ = h.source_->transform().position();
        // Placed before start, so the voice begins at its right angle and distance.
        placeInSpace(h);
        // A handle paused before its first update comes here unstarted and waits; it starts at the
        // first update after it is resumed.
        if (!h.started_ && !h.paused_)
            start(h);
        else
            pushMix(h);
        // start may have just marked the handle over because the device refused it, and then no
        // time counts.
        h.wasRunning_ = h.started_ && !h.paused_ && !h.over_;
        ++it;
    }
}

// Handles that do not persist are released here at once, without waiting for update, so pointers
// to them end with this call. The persisting kinds, music and interface sounds, are never attached
// to an object.
void SoundManager::sceneChanged() {
    for (auto it = handles_.begin(); it != handles_.end();) {
        if (it->second->persist_) {
            ++it;
            continue;
        }
        haltVoice(*it->second);
        it = release(it);
    }
    // The old scene's listener must not place sounds of the new one before a camera is found
    // there.
    listener_ = Listener{};
}

// Must run while the object's transform can still be read, and before the object is gone, because
// update follows source_. A one-shot plays out at the last position; a loop would have nothing to
// end it, so it is stopped.
void SoundManager::forgetObject(const Object& object) {
    for (auto& entry : handles_) {
        AudioHandle& h = *entry.second;
        if (h.source_ != &object)
            continue;
        h.position_ = object.transform().position();
        h.source_ = nullptr;
        if (h.loop_)
            h.stop();
    }
}

void SoundManager::findListener() {
    // The listener is looked up only while something is positional; detached sounds keep
    // hearing it where it was last seen.
    const Object* anchor = nullptr;
    for (const auto& entry : handles_) {
        const AudioHandle& h = *entry.second;
        if (h.source_ && !h.over_ && h.settings_.spatialBlend > 0.0f) {
            anchor = h.source_;
            break;
        }
    }
    if (!anchor)
        return;
    // The first positional sound found picks the scene whose main camera listens for all handles.
    // Without a camera the listener is invalid, and placeInSpace then plays sounds unplaced.
    if (const Camera* camera = Camera::main(anchor->scene())) {
        const Transform& t = camera->transform();
        listener_ = Listener{true, t.position(), t.right()};
    } else {
        listener_.valid = false;
    }
}

void SoundManager::placeInSpace(AudioHandle& h) {
    const float blend = std::clamp(finiteOr(h.settings_.spatialBlend, 0.0f), 0.0f, 1.0f);
    if (blend <= 0.0f || !h.placed_ || !listener_.valid) {
        h.spatialPlace_ = VoicePlace{};
        return;
    }
    const float minD = std::max(0.0f, finiteOr(h.settings_.minDistance, 0.0f));
    // A maximum below the minimum is raised to it, so the range is never negative.
    const float maxD = std::max(minD, finiteOr(h.settings_.maxDistance, minD));
    const glm::vec3 offset = h.position_ - listener_.position;
    const float d = glm::length(offset);
    float falloff = 1.0f;
    // If both distances are equal, anything beyond them lands here and is silent, which keeps the
    // division below from dividing by zero. With 1 and 5, a distance of 3 gives 1 - 2/4 = 0.5.
    if (d >= maxD && d > minD)
        falloff = 0.0f;
    else if (d > minD)
        falloff = 1.0f - (d - minD) / (maxD - minD);
    // This is the cosine of the angle to the listener's right: 1 directly right, -1 directly left,
    // 0 ahead or behind. Very near the listener the direction has no meaning and the division
    // could fail, so it counts as centred.
    const float side = d > 1e-4f ? glm::dot(offset / d, listener_.right) : 0.0f;
    // The blend keeps part of the sound where the listener is: that part neither fades nor pans.
    const float heard = 1.0f - blend + blend * falloff;
    const float pan = std::clamp(side * blend, -1.0f, 1.0f);
    h.spatialPlace_ = placeOf(heard, pan);
}

void SoundManager::start(AudioHandle& h) {
    h.started_ = true;
    // Remembers what the start call carries, so that pushMix later sends only differences.
    h.sentGain_ = deviceGain(h);
    h.sentPlace_ = h.category_ == AudioCategory::Music ? VoicePlace{} : h.spatialPlace_;
    if (h.category_ == AudioCategory::Music) {
        h.live_ = backend_->playMusic(*h.clip_, h.loop_, h.sentGain_, h.fadeIn_);
    } else {
        h.voice_ = backend_->startVoice(*h.clip_, h.loop_, h.sentGain_, h.sentPlace_);
        h.live_ = h.voice_ != 0;
    }
    // A device that cannot play it now drops the sound; the handle goes at the next update.
    if (!h.live_)
        h.over_ = true;
}

void SoundManager::pushMix(AudioHandle& h) {
    if (!h.live_)
        return;
    const float gain = deviceGain(h);
    const VoicePlace place = h.category_ == AudioCategory::Music ? VoicePlace{} : h.spatialPlace_;
    // Update calls this for running handles each frame; the comparison keeps unchanged mixes off
    // the device.
    if (gain == h.sentGain_ && place == h.sentPlace_)
        return;
    h.sentGain_ = gain;
    h.sentPlace_ = place;
    if (h.category_ == AudioCategory::Music)
        backend_->setMusicGain(gain);
    else
        backend_->setVoiceMix(h.voice_, gain, place);
}

bool SoundManager::deviceFinished(const AudioHandle& h) const {
    if (!h.live_)
        return false;
    return h.category_ == AudioCategory::Music ? backend_->musicFinished()
                                               : backend_->voiceFinished(h.voice_);
}

// Clearing live_ makes a second call do nothing, so stop, update and the destructor may each call
// it for the same handle.
void SoundManager::haltVoice(AudioHandle& h) {
    if (!h.live_)
        return;
    h.live_ = false;
    if (h.category_ == AudioCategory::Music)
        backend_->stopMusic(0.0f);
    else
        backend_->stopVoice(h.voice_);
}

void SoundManager::pauseHandle(AudioHandle& h) {
    if (h.over_ || h.paused_)
        return;
    // Set even when no voice is live yet: update reads the flag and holds the start back.
    h.paused_ = true;
    if (!h.live_)
        return;
    if (h.category_ == AudioCategory::Music)
        backend_->pauseMusic();
    else
        backend_->pauseVoice(h.voice_);
}

void SoundManager::resumeHandle(AudioHandle& h) {
    if (h.over_ || !h.paused_)
        return;
    h.paused_ = false;
    if (!h.live_)
        return;
    if (h.category_ == AudioCategory::Music)
        backend_->resumeMusic();
    else
        backend_->resumeVoice(h.voice_);
}

// Sets the flag and may start the device fade; update does the ending. Paused music is not faded:
// it is halted at the next update, as is a track paused during its fade.
void SoundManager::fadeOutHandle(AudioHandle& h) {
    if (h.over_ || h.stopping_)
        return;
    h.stopping_ = true;
    // Only music fades on the device; everything else goes silent at the next update.
    if (h.category_ == AudioCategory::Music && h.live_ && !h.paused_ && h.fadeOut_ > 0.0f)
        backend_->stopMusic(h.fadeOut_);
}

} // namespace platform
