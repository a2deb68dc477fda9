#pragma once

#include <cstdint>
#include <vector>

namespace tapstop::frontend {

// A picture of 8-bit RGBA pixels, rows in the order GL reads them.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// The next level of a mipmap chain: each side halved, rounded down, at least 1; each pixel the
// rounded mean of the two by two it covers (a side of one pixel covers one). Made here rather
// than by glGenerateMipmap, which a software driver serves with a drawing pipeline of its own
// that costs a tenth of a second to build on first use.
RgbaImage halved(const RgbaImage& image);

} // namespace tapstop::frontend
