#pragma once

#include <array>
#include <utility>

namespace platform {

// Horizontal bars run from 0 at the left to 1 at the right; vertical ones from 0 at the bottom.
enum class ScrollbarDirection { Horizontal, Vertical };

template <class E> struct EnumNames;

template <> struct EnumNames<ScrollbarDirection> {
    static constexpr std::array<std::pair<const char*, ScrollbarDirection>, 2> entries{{
        {"Horizontal", ScrollbarDirection::Horizontal},
        {"Vertical", ScrollbarDirection::Vertical},
    }};
};

} // namespace platform
