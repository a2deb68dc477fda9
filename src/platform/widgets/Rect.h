#pragma once

#include <glm/common.hpp>
#include <glm/vec2.hpp>

namespace platform {

// An axis-aligned rectangle in canvas reference units, origin at the bottom left.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    // Edges included, so a touch on the border of a button still counts; a rect with no area (a
    // panel scaled to nothing while hidden) holds no point at all.
    bool contains(glm::vec2 p) const {
        return w > 0.0f && h > 0.0f && p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + w, y + h}; }
    glm::vec2 size() const { return {w, h}; }
    glm::vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }

    bool operator==(const Rect&) const = default;
};

// The overlap of two rects; where they do not meet, a rect with no area (which holds no point).
inline Rect intersect(const Rect& a, const Rect& b) {
    const glm::vec2 lo = glm::max(a.min(), b.min());
    const glm::vec2 hi = glm::max(lo, glm::min(a.max(), b.max()));
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

} // namespace platform
