#include "platform/render/DebugDraw.h"

namespace platform {

namespace {
// A safety cap: a game that adds every frame while nothing clears stays bounded.
constexpr std::size_t kMaxEntries = 1 << 16;

struct DebugLists {
    bool enabled = false;
    std::vector<DebugDraw::Line> lines;
    std::vector<DebugDraw::Cube> cubes;
};

DebugLists& lists() {
    static DebugLists l;
    return l;
}
} // namespace

void DebugDraw::line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color) {
    auto& l = lists();
    if (l.enabled && l.lines.size() < kMaxEntries)
        l.lines.push_back({from, to, color});
}

void DebugDraw::wireBox(const glm::vec3& center, const glm::vec3& size, const glm::vec4& color,
                        const glm::quat& rotation) {
    if (!lists().enabled)
        return;
    const glm::vec3 h = size * 0.5f;
    auto corner = [&](int i) {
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
    auto& l = lists();
    if (l.enabled && l.cubes.size() < kMaxEntries)
        l.cubes.push_back({center, size, rotation, color});
}

bool DebugDraw::overlayEnabled() {
    return lists().enabled;
}

void DebugDraw::setOverlayEnabled(bool enabled) {
    lists().enabled = enabled;
    if (!enabled)
        clear();
}

const std::vector<DebugDraw::Line>& DebugDraw::lines() {
    return lists().lines;
}
const std::vector<DebugDraw::Cube>& DebugDraw::cubes() {
    return lists().cubes;
}

void DebugDraw::clear() {
    lists().lines.clear();
    lists().cubes.clear();
}

} // namespace platform
