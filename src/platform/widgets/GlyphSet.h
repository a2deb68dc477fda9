#pragma once

#include <array>

namespace platform {

// The characters the front end's font atlas bakes: printable Latin-1 and a few extras (thin
// space for digit groups, typographic quotes, dashes, ellipsis, bullet, euro, arrows, triangles,
// a star and check marks). Text fed by the player is checked against it, so nothing typed shows
// as a hole.
inline constexpr std::array<char32_t, 23> kExtraGlyphs = {
    0x2009, 0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122, 0x2190,
    0x2191, 0x2192, 0x2193, 0x25B2, 0x25B6, 0x25BC, 0x25C0, 0x2605, 0x2713, 0x2714, 0xFFFD};

constexpr bool isBakedGlyph(char32_t c) {
    if (c >= 32 && c <= 255)
        return !(c >= 127 && c < 160);
    for (char32_t extra : kExtraGlyphs)
        if (extra == c)
            return true;
    return false;
}

} // namespace platform
