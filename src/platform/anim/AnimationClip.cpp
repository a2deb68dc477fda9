/*
 * Maps a clip's data names to its members; its tracks are records with a field table of their own.
 */
#include "platform/anim/AnimationClip.h"

#include "platform/scene/FieldCodec.h"

namespace platform {

void RecordFields<AnimationClip>::describe(FieldTable<AnimationClip>& t) {
    t.field("name", &AnimationClip::name)
        .field("length", &AnimationClip::length)
        .field("loop", &AnimationClip::loop)
        .field("tracks", &AnimationClip::tracks);
}

} // namespace platform
