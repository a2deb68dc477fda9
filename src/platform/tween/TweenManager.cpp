/*
 * Moves float values over time and hands them to callbacks, with at most one running tween per
 * key. Stopping or finishing a tween only sets its flag; advance() erases flagged tweens after its
 * walk, so the indexes hold while actions start or stop others.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

float TweenManager::evaluate(TweenCurve curve, float p) {
    p = std::clamp(p, 0.0f, 1.0f);
    switch (curve) {
    case TweenCurve::Linear:
        return p;
    case TweenCurve::SineEaseIn:
        // At p = 0.5 this is 1 - cos(pi / 4), about 0.29, so the value starts slowly.
        return 1.0f - std::cos(p * std::numbers::pi_v<float> / 2.0f);
    }
    return p;
}

void TweenManager::start(const std::string& key, float from, float to, float duration,
                         TweenCurve curve, StepAction step, EndAction end) {
    stop(key);
    tweens_.push_back(
        {key, from, to, duration, 0.0f, curve, std::move(step), std::move(end), false, ++serial_});
}

void TweenManager::stop(const std::string& key) {
    for (auto& t : tweens_)
        if (t.key == key)
            t.stopped = true;
}

bool TweenManager::running(const std::string& key) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Tween& t) { return t.key == key && !t.stopped; });
}

void TweenManager::advance(float dt) {
    // Actions may start or stop tweens; walk by serial so new ones wait for the next frame.
    const std::uint64_t lastSerial = serial_;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i].stopped || tweens_[i].serial > lastSerial)
            continue;
        tweens_[i].elapsed += dt;
        // A duration of zero or less finishes on the first advance, which also keeps it out of the
        // division below.
        const bool finished =
            tweens_[i].duration <= 0.0f || tweens_[i].elapsed >= tweens_[i].duration;
        const float p = finished ? 1.0f : tweens_[i].elapsed / tweens_[i].duration;
        const float value =
            tweens_[i].from + (tweens_[i].to - tweens_[i].from) * evaluate(tweens_[i].curve, p);
        // Copied because a step that starts a tween can reallocate tweens_, which would destroy
        // the callable while it runs.
        StepAction step = tweens_[i].step;
        if (step)
            step(value);
        // Tested again because the step may have stopped this tween or restarted its key, and then
        // the end action must not run.
        if (finished && !tweens_[i].stopped) {
            tweens_[i].stopped = true;
            EndAction end = std::move(tweens_[i].end);
            if (end)
                end();
        }
    }
    tweens_.erase(
        std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.stopped; }),
        tweens_.end());
}

} // namespace platform
