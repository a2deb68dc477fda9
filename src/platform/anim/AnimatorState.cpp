/*
 * Ties a state's data names to its members; Animator resolves the clip by name.
 */
#include "platform/anim/AnimatorState.h"

#include "platform/scene/FieldCodec.h"

namespace platform {

void RecordFields<AnimatorState>::describe(FieldTable<AnimatorState>& t) {
    t.field("name", &AnimatorState::name).field("clip", &AnimatorState::clip);
}

} // namespace platform
