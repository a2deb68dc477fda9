#pragma once

#include <string>

#include "platform/scene/FieldTable.h"

namespace platform {

// A state of an Animator: played by name, it plays the clip of the given name.
struct AnimatorState {
    std::string name;
    std::string clip;
};

template <> struct RecordFields<AnimatorState> {
    static void describe(FieldTable<AnimatorState>& t);
};

} // namespace platform
