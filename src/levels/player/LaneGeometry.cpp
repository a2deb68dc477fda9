/*
 * Answers two questions about lanes: does the camera show where they start, and do they cross on
 * the ground. The first sets up a real Camera in a scratch scene and projects every lane start at
 * each window shape. The second solves for the meeting point of two segments with height left out.
 */
#include "levels/player/LaneGeometry.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace {

float cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

glm::vec2 ground(glm::vec3 p) {
    return {p.x, p.z};
}

// Proper or touching intersection of two segments; parallel ones never count, as traffic on
// them runs side by side.
bool segmentsMeet(const PositionStruct& a, const PositionStruct& b) {
    // Solves p + t*r = q + u*s; the lanes meet when t and u both lie in 0 to 1. A lane from (-10,
    // 0) to (10, 0) and one from (0, -10) to (0, 10) give a denominator of 400 and 200 / 400 = 0.5
    // for both.
    const glm::vec2 p = ground(a.Start), r = ground(a.End) - p;
    const glm::vec2 q = ground(b.Start), s = ground(b.End) - q;
    const float denominator = cross(r, s);
    // Scaled by both lengths, so the limit applies to the sine of the angle between the lanes,
    // however long they are.
    if (std::abs(denominator) < 1e-6f * glm::length(r) * glm::length(s))
        return false;
    const float t = cross(q - p, s) / denominator;
    const float u = cross(q - p, r) / denominator;
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

} // namespace

std::vector<std::string> lanesOutOfPicture(const PlayerLevelData& level) {
    platform::Scene scene("Check");
    platform::Object& o = scene.createObject("Camera");
    o.transform().setLocalRotation(platform::eulerToQuat({level.camera.pitch, 0.0f, 0.0f}));
    auto& camera = o.addComponent<platform::Camera>();
    camera.fieldOfView = level.camera.fieldOfView;
    camera.fitCenter = level.camera.center;
    camera.fitExtents = level.camera.extents;
    // As the base of a level has it: upright phones see the long roads along their long side.
    camera.turnToLongSide = true;
    std::vector<std::string> outside(level.lanes.size());
    for (const WindowShape& shape : kWindowShapes) {
        const glm::vec2 size(shape.width, shape.height);
        camera.fit(size.x / size.y);
        for (std::size_t i = 0; i < level.lanes.size(); ++i) {
            const glm::vec3 p = camera.worldToScreenPoint(level.lanes[i].Start, size);
            // The depth test is needed because a point behind the camera can still project to
            // coordinates inside the window.
            if (p.z > camera.nearClip && p.x >= 0 && p.x <= size.x && p.y >= 0 && p.y <= size.y)
                continue;
            outside[i] += (outside[i].empty() ? "" : " and ") + std::string(shape.name);
        }
    }
    return outside;
}

bool crossesAnother(const std::vector<PositionStruct>& lanes, std::size_t i) {
    for (std::size_t k = 0; k < lanes.size(); ++k)
        if (k != i && segmentsMeet(lanes[i], lanes[k]))
            return true;
    return false;
}
