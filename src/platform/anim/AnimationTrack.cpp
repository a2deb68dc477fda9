/*
 * Describes a track's data fields and evaluates its keys at a given time.
 */
#include "platform/anim/AnimationTrack.h"

#include "platform/scene/FieldCodec.h"

namespace platform {

void RecordFields<AnimationTrack>::describe(FieldTable<AnimationTrack>& t) {
    t.field("path", &AnimationTrack::path)
        .field("property", &AnimationTrack::property)
        .field("keys", &AnimationTrack::keys);
}

glm::vec3 AnimationTrack::sample(float t) const {
    if (keys.empty())
        return glm::vec3(0.0f);
    if (t <= keys.front().time)
        return keys.front().value;
    // Finds the first key later than t, which relies on time order. Where later keys share a time,
    // the last of them wins from that time on.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const AnimationKey& b = keys[i];
        if (t >= b.time)
            continue;
        const AnimationKey& a = keys[i - 1];
        if (property == AnimatedProperty::Active || b.time <= a.time)
            return a.value;
        // Keys 10 at 1 s and 20 at 3 s give f = 0.25 and 12.5 at 1.5 s.
        const float f = (t - a.time) / (b.time - a.time);
        return a.value + (b.value - a.value) * f;
    }
    return keys.back().value;
}

} // namespace platform
