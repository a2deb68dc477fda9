/*
 * Plays clips by writing sampled track values straight into the target objects. bind prepares the
 * clips once: it sorts keys, adds missing CanvasGroups and records the resting positions that
 * position tracks are offsets from. play then selects a clip and applies its first pose, and
 * onUpdate feeds frame time to update, which moves time_ on and calls applyPose. Applying a pose
 * can switch objects on or off and so re-enter play, which is why the order in which the state
 * flags are set matters.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/scene/FieldCodec.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/RectTransform.h"

namespace platform {

void Animator::describe(FieldTable<Animator>& t) {
    t.field("clips", &Animator::clips_)
        .field("states", &Animator::states)
        .field("defaultState", &Animator::defaultState)
        .field("updateMode", &Animator::updateMode)
        .method("play", &Animator::play);
}

// Looked up afresh for each track of each pose, so no pointer to a child is kept between frames.
Object* Animator::target(const std::string& path) const {
    return path.empty() ? &object() : object().findChild(path);
}

// Must run before any pose is written, or the recorded positions would already include an animated
// offset. Both onCreate and play call it, and bound_ makes the second call do nothing.
void Animator::bind() {
    if (bound_)
        return;
    bound_ = true;
    for (AnimationClip& clip : clips_) {
        for (AnimationTrack& track : clip.tracks) {
            // Stable, so keys with equal times keep their listed order, which decides the value
            // sample returns there.
            std::stable_sort(
                track.keys.begin(), track.keys.end(),
                [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
            Object* o = target(track.path);
            if (!o) {
                Log::warning("Animator on '" + object().name() + "': clip \"" + clip.name +
                             "\" animates \"" + track.path + "\", which is not a child");
                continue;
            }
            if (track.property == AnimatedProperty::Opacity && !o->getComponent<CanvasGroup>())
                o->addComponent<CanvasGroup>();
            // One base per path is enough, however many clips move that object.
            const bool known = std::any_of(bases_.begin(), bases_.end(),
                                           [&](const Base& b) { return b.path == track.path; });
            if (track.property == AnimatedProperty::Position && !known) {
                Base b{track.path, o->transform().localPosition(), glm::vec2(0.0f)};
                if (const auto* rt = o->getComponent<RectTransform>())
                    b.anchoredPosition = rt->anchoredPosition;
                bases_.push_back(b);
            }
        }
    }
    // Only warns: the state stays listed, and play refuses it later.
    for (const AnimatorState& s : states)
        if (!findClip(s.clip))
            warnMissingClip(s);
}

const AnimationClip* Animator::findClip(const std::string& name) const {
    const auto c = std::find_if(clips_.begin(), clips_.end(),
                                [&](const AnimationClip& cl) { return cl.name == name; });
    return c == clips_.end() ? nullptr : &*c;
}

void Animator::warnMissingClip(const AnimatorState& s) const {
    Log::warning("Animator on '" + object().name() + "': state \"" + s.name + "\" plays clip \"" +
                 s.clip + "\", which it does not have");
}

void Animator::onCreate() {
    bind();
}

void Animator::onEnable() {
    if (!defaultState.empty() && !playing_)
        play(defaultState);
}

void Animator::onUpdate() {
    const Time& t = engine().time();
    update(updateMode == AnimatorUpdateMode::UnscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
}

void Animator::play(const std::string& state) {
    const auto s = std::find_if(states.begin(), states.end(),
                                [&](const AnimatorState& st) { return st.name == state; });
    if (s == states.end()) {
        Log::warning("Animator on '" + object().name() + "' has no state \"" + state + "\"");
        return;
    }
    const AnimationClip* c = findClip(s->clip);
    if (!c) {
        warnMissingClip(*s);
        return;
    }
    // play may come before onCreate. The pointer c stays valid, as bind sorts keys in place and
    // leaves clips_ itself alone.
    bind();
    current_ = state;
    clip_ = static_cast<int>(c - clips_.data());
    time_ = 0.0f;
    finished_ = false;
    // Set around the first pose because an Active track may enable this Animator's own object, and
    // onEnable would then start defaultState over the state being played.
    playing_ = true;
    applyPose(0.0f);
    playing_ = false;
    // A one-shot clip without length is over once its only pose is applied, so update never writes
    // it again.
    if (!c->loop && c->length <= 0.0f)
        finished_ = true;
}

float Animator::normalizedTime() const {
    if (clip_ < 0)
        return 0.0f;
    const AnimationClip& c = clips_[static_cast<std::size_t>(clip_)];
    if (c.length <= 0.0f)
        return 1.0f;
    // time_ is not wrapped or capped: a looping clip of 2 s at time_ 5 gives 2.5, and a one-shot
    // that overshot to 2.1 gives 1.
    const float n = time_ / c.length;
    return c.loop ? n : std::min(n, 1.0f);
}

void Animator::update(float dt) {
    if (clip_ < 0 || finished_)
        return;
    const AnimationClip& c = clips_[static_cast<std::size_t>(clip_)];
    // A negative dt counts as zero, so playback never runs backwards.
    time_ += std::max(0.0f, dt);
    float t = time_;
    // With length 2 and time_ 5 the pose is taken at 1 s. A looping clip of length 0 goes to the
    // other branch and finishes on its first update.
    if (c.loop && c.length > 0.0f)
        t = std::fmod(time_, c.length);
    else if (t >= c.length) {
        t = c.length;
        // Set before the last pose is applied: if a hook run by that pose calls play, the
        // finished_ = false it sets must survive, or the new clip would stand still.
        finished_ = true;
    }
    applyPose(t);
}

void Animator::applyPose(float t) {
    // Remembered to notice a clip change made by a hook. The new clip's first pose is already
    // written by then, and going on would lay the old one over it.
    const int playing = clip_;
    const AnimationClip& c = clips_[static_cast<std::size_t>(playing)];
    for (const AnimationTrack& track : c.tracks) {
        // A track may switch objects on or off, whose hooks may play another state.
        if (clip_ != playing)
            return;
        Object* o = target(track.path);
        if (!o || track.keys.empty())
            continue;
        const glm::vec3 v = track.sample(t);
        switch (track.property) {
        case AnimatedProperty::Scale:
            o->transform().setLocalScale(v);
            break;
        case AnimatedProperty::Position: {
            const auto b = std::find_if(bases_.begin(), bases_.end(),
                                        [&](const Base& base) { return base.path == track.path; });
            // A child that was not there when bind ran has no base, so its position is left alone.
            if (b == bases_.end())
                break;
            // Interface objects move by anchoredPosition, and z is dropped: base (100, 50) with
            // key value (0, -20, 0) gives (100, 30).
            if (auto* rt = o->getComponent<RectTransform>())
                rt->anchoredPosition = b->anchoredPosition + glm::vec2(v);
            else
                o->transform().setLocalPosition(b->position + v);
            break;
        }
        case AnimatedProperty::Opacity:
            if (auto* g = o->getComponent<CanvasGroup>())
                g->alpha = std::clamp(v.x, 0.0f, 1.0f);
            break;
        case AnimatedProperty::Active:
            if (o->activeSelf() != (v.x >= 0.5f))
                o->setActive(v.x >= 0.5f);
            break;
        }
    }
}

} // namespace platform
