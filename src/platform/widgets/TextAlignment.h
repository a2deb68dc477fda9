/*
 * Names the nine places text can take in its rect and pairs each with its spelling as a string.
 */
#pragma once

#include <array>
#include <utility>

namespace platform {

// Where text sits in its rect (or about its origin, for text in the world).
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// Declared without a body, so using the entries of an enum that has no specialisation fails to
// compile.
template <class E> struct EnumNames;

template <> struct EnumNames<TextAlignment> {
    // Keep the size equal to the number of rows: a larger one would compile and leave entries with
    // null names.
    static constexpr std::array<std::pair<const char*, TextAlignment>, 9> entries{{
        {"UpperLeft", TextAlignment::UpperLeft},
        {"UpperCenter", TextAlignment::UpperCenter},
        {"UpperRight", TextAlignment::UpperRight},
        {"MiddleLeft", TextAlignment::MiddleLeft},
        {"MiddleCenter", TextAlignment::MiddleCenter},
        {"MiddleRight", TextAlignment::MiddleRight},
        {"LowerLeft", TextAlignment::LowerLeft},
        {"LowerCenter", TextAlignment::LowerCenter},
        {"LowerRight", TextAlignment::LowerRight},
    }};
};

} // namespace platform
