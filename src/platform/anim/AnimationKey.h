#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "platform/scene/FieldTable.h"

namespace platform {

// One key of a track: a value at a time in seconds from the clip's start. Scalar properties
// read x. In data a key is [time, x, y, z], or [time, v], which sets all three to v.
struct AnimationKey {
    float time = 0.0f;
    glm::vec3 value{0.0f};
};

template <> struct FieldCodec<AnimationKey> {
    static void read(const Json& j, AnimationKey& out, LoadContext& ctx, const std::string& w);
};

} // namespace platform
