/*
 * Collects debug shapes into a line list and a cube list that grow until clear() empties them. A
 * wire box is split into twelve line() calls, so it shares the line list and its cap. Shapes added
 * while the overlay is off or their list is full are dropped silently.
 */
#include "platform/render/DebugDraw.h"

namespace platform {

namespace {
// A safety cap: a game that adds every frame while nothing clears stays bounded.
constexpr std::size_t kMaxEntries = 1 << 16;
} // namespace

void DebugDraw::line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color) {
    if (enabled_ && lines_.size() < kMaxEntries)
        lines_.push_back({from, to, color});
}

void DebugDraw::wireBox(const glm::vec3& center, const glm::vec3& size, const glm::vec4& color,
                        const glm::quat& rotation) {
    if (!enabled_)
        return;
    const glm::vec3 h = size * 0.5f;
    auto corner = [&](int i) {
        // Bits 0, 1 and 2 of i pick the sign on x, y and z: corner 5 (binary 101) is (+h.x, -h.y,
        // +h.z) before rotation.
        const glm::vec3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        return center + rotation * local;
    };
    // Corners differing in one bit share an edge.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit))
                line(corner(i), corner(i | bit), color);
}

void DebugDraw::cube(const glm::vec3& center, const glm::vec3& size, const glm::vec4& color,
                     const glm::quat& rotation) {
    if (enabled_ && cubes_.size() < kMaxEntries)
        cubes_.push_back({center, size, rotation, color});
}

void DebugDraw::setOverlayEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled)
        clear();
}

void DebugDraw::clear() {
    lines_.clear();
    cubes_.clear();
}

} // namespace platform
