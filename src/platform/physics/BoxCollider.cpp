/*
 * Describes a box centred on its local origin, builds its Bullet shape and answers volume, nearest
 * point and ray questions. They share halfExtents, so the answers agree with the Bullet shape in
 * size. Local points and rays are measured with the scale already applied to the box.
 */
#include "platform/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <btBulletCollisionCommon.h>

#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsFieldCodecs.h"

namespace platform {

namespace {
// Bullet keeps a margin inside boxes; thin boxes get a thinner one so they keep their size.
constexpr float kMaxMargin = 0.04f;
} // namespace

void BoxCollider::describe(FieldTable<BoxCollider>& t) {
    FieldTable<Collider> common;
    describeCommon(common);
    t.inherit(common);
    t.property<NonNegativeVec3>("size",
                                [](BoxCollider& b, NonNegativeVec3 v) { b.size_ = v.value; });
}

void BoxCollider::setSize(const glm::vec3& size) {
    size_ = glm::max(size, glm::vec3(0.0f));
    shapeChanged();
}

glm::vec3 BoxCollider::halfExtents(const glm::vec3& scale) const {
    // A mirrored scale counts by its size: size 2 at scale -3 gives 3. The lower bound keeps a
    // flat or zero-sized box from degenerating.
    return glm::max(size_ * glm::abs(scale) * 0.5f, glm::vec3(kMinShapeSize));
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const glm::vec3& scale) const {
    const glm::vec3 h = halfExtents(scale);
    auto box = std::make_unique<btBoxShape>(toBt(h));
    // Half the thinnest half extent, capped: 0.5 would give 0.25 and is cut to 0.04.
    box->setMargin(std::clamp(std::min({h.x, h.y, h.z}) * 0.5f, kMinShapeSize * 0.5f, kMaxMargin));
    return box;
}

float BoxCollider::volume(const glm::vec3& scale) const {
    const glm::vec3 h = halfExtents(scale);
    return 8.0f * h.x * h.y * h.z;
}

glm::vec3 BoxCollider::closestLocalPoint(const glm::vec3& local, const glm::vec3& scale) const {
    const glm::vec3 h = halfExtents(scale);
    // A point inside the box comes back unchanged.
    return glm::clamp(local, -h, h);
}

std::optional<Collider::LocalHit> BoxCollider::raycastLocal(const glm::vec3& origin,
                                                            const glm::vec3& direction,
                                                            const glm::vec3& scale) const {
    const glm::vec3 h = halfExtents(scale);
    // Narrows the stretch of the ray that lies between both faces on each axis. From z = -5 along
    // +Z at half extents of 1, it enters at 4 and leaves at 6.
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces can't cross them, so it misses if it starts outside them
        // and otherwise this axis sets no limit.
        if (std::abs(direction[i]) < 1e-12f) {
            if (std::abs(origin[i]) > h[i])
                return std::nullopt;
            continue;
        }
        float t1 = (-h[i] - origin[i]) / direction[i];
        float t2 = (h[i] - origin[i]) / direction[i];
        if (t1 > t2)
            std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            axis = i;
        }
        leave = std::min(leave, t2);
    }
    // Rejects a zero direction, a miss, and a box behind the origin or around it: a ray starting
    // inside reports no hit.
    if (axis < 0 || enter > leave || enter < 0.0f)
        return std::nullopt;
    glm::vec3 normal(0.0f);
    // The normal of the face entered last points against the ray.
    normal[axis] = direction[axis] > 0.0f ? -1.0f : 1.0f;
    return LocalHit{enter, normal};
}

} // namespace platform
