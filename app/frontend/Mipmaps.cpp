/*
 * Shrinks an RGBA picture to half size with a two by two box filter, giving the next mipmap level.
 */
#include "frontend/Mipmaps.h"

#include <algorithm>
#include <cstddef>

namespace tapstop::frontend {

RgbaImage halved(const RgbaImage& image) {
    RgbaImage out;
    out.width = std::max(1, image.width / 2);
    out.height = std::max(1, image.height / 2);
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    const auto at = [&](int x, int y, int c) {
        return static_cast<unsigned>(
            image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4 + c]);
    };
    for (int y = 0; y < out.height; ++y) {
        // Clamping repeats the only row when the height is 1, so y0 = y1 = 0. With a height of 5,
        // rows 0..3 are used and row 4 is left out.
        const int y0 = std::min(2 * y, image.height - 1);
        const int y1 = std::min(2 * y + 1, image.height - 1);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = std::min(2 * x, image.width - 1);
            const int x1 = std::min(2 * x + 1, image.width - 1);
            std::uint8_t* p = &out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 4];
            // Adding 2 rounds to nearest: 1, 2, 2, 2 sum to 7, and (7 + 2) / 4 = 2.
            for (int c = 0; c < 4; ++c)
                p[c] = static_cast<std::uint8_t>(
                    (at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c) + 2) / 4);
        }
    }
    return out;
}

} // namespace tapstop::frontend
