#pragma once

#include <array>

namespace tapstop::frontend {

struct QuadCorner {
    float u;
    float v;
};

// A quad spanning -1..1 on both axes as two counter-clockwise triangles, in draw order.
inline constexpr std::array<QuadCorner, 6> kQuadCorners{{
    {-1.0f, -1.0f},
    {1.0f, -1.0f},
    {1.0f, 1.0f},
    {-1.0f, -1.0f},
    {1.0f, 1.0f},
    {-1.0f, 1.0f},
}};

} // namespace tapstop::frontend
