#pragma once

#include <string>
#include <vector>

#include "platform/anim/AnimationTrack.h"
#include "platform/scene/FieldTable.h"

namespace platform {

// A named set of tracks played together over `length` seconds; a looping clip starts over at
// its end, a one-shot clip holds its last pose.
struct AnimationClip {
    std::string name;
    float length = 0.0f; // seconds
    bool loop = false;
    std::vector<AnimationTrack> tracks;
};

template <> struct RecordFields<AnimationClip> {
    static void describe(FieldTable<AnimationClip>& t);
};

} // namespace platform
