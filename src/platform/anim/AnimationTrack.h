#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/anim/AnimatedProperty.h"
#include "platform/anim/AnimationKey.h"
#include "platform/scene/FieldTable.h"

namespace platform {

// Keys for one property of one object under the Animator.
struct AnimationTrack {
    // Child path from the Animator's object ("Panel/Title"); empty for the object itself.
    std::string path;
    AnimatedProperty property = AnimatedProperty::Scale;
    // In time order (the Animator sorts them when it is created).
    std::vector<AnimationKey> keys;

    // The value at time t: the first key's before it, the last key's after it, linear between
    // keys; Active steps to each key's value at the key's time instead of blending.
    glm::vec3 sample(float t) const;
};

template <> struct RecordFields<AnimationTrack> {
    static void describe(FieldTable<AnimationTrack>& t);
};

} // namespace platform
