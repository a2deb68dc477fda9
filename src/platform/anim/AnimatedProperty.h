#pragma once

#include <array>
#include <utility>

namespace platform {

// What a track drives on its target object.
enum class AnimatedProperty {
    Scale,    // transform localScale
    Position, // offset from where the object stood when its Animator was created
    Opacity,  // the object's CanvasGroup alpha (x)
    Active,   // active while x >= 0.5
};

template <class E> struct EnumNames;

template <> struct EnumNames<AnimatedProperty> {
    static constexpr std::array<std::pair<const char*, AnimatedProperty>, 4> entries{{
        {"scale", AnimatedProperty::Scale},
        {"position", AnimatedProperty::Position},
        {"opacity", AnimatedProperty::Opacity},
        {"active", AnimatedProperty::Active},
    }};
};

} // namespace platform
