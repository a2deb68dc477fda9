#pragma once

#include <array>
#include <utility>

namespace platform {

// Normal advances with the scaled frame time and stands still at time scale 0; UnscaledTime
// advances with the real frame time, so dialogs animate while the game is frozen.
enum class AnimatorUpdateMode { Normal, UnscaledTime };

template <class E> struct EnumNames;

template <> struct EnumNames<AnimatorUpdateMode> {
    static constexpr std::array<std::pair<const char*, AnimatorUpdateMode>, 2> entries{{
        {"Normal", AnimatorUpdateMode::Normal},
        {"UnscaledTime", AnimatorUpdateMode::UnscaledTime},
    }};
};

} // namespace platform
