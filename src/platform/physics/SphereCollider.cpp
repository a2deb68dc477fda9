/*
 * Answers shape, volume, nearest-point and ray queries for a ball centred on the local origin.
 * They share scaledRadius(), so they agree on its size; local points and distances are therefore
 * measured with the scale already applied.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>
#include <glm/gtc/constants.hpp>

#include "platform/physics/PhysicsFieldCodecs.h"
#include "platform/physics/RaySphere.h"

namespace platform {

void SphereCollider::describe(FieldTable<SphereCollider>& t) {
    FieldTable<Collider> common;
    describeCommon(common);
    t.inherit(common);
    t.property<NonNegativeFloat>(
        "radius", [](SphereCollider& s, NonNegativeFloat v) { s.radius_ = v.value; });
}

void SphereCollider::setRadius(float radius) {
    radius_ = std::max(0.0f, radius);
    shapeChanged();
}

float SphereCollider::scaledRadius(const glm::vec3& scale) const {
    const glm::vec3 s = glm::abs(scale);
    // Radius 0.5 with scale (1, -3, 2) gives 1.5; the result is never below kMinShapeSize.
    return std::max(radius_ * std::max({s.x, s.y, s.z}), kMinShapeSize);
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const glm::vec3& scale) const {
    return std::make_unique<btSphereShape>(scaledRadius(scale));
}

float SphereCollider::volume(const glm::vec3& scale) const {
    const float r = scaledRadius(scale);
    return 4.0f / 3.0f * glm::pi<float>() * r * r * r;
}

glm::vec3 SphereCollider::closestLocalPoint(const glm::vec3& local, const glm::vec3& scale) const {
    const float r = scaledRadius(scale);
    const float d = glm::length(local);
    // The division is reached only when d exceeds r, so a point at the centre never divides by
    // zero.
    return d <= r ? local : local * (r / d);
}

std::optional<Collider::LocalHit> SphereCollider::raycastLocal(const glm::vec3& origin,
                                                               const glm::vec3& direction,
                                                               const glm::vec3& scale) const {
    const float r = scaledRadius(scale);
    const auto t = raySphere(origin, direction, glm::vec3(0.0f), r);
    if (!t)
        return std::nullopt;
    // The centre is the origin, so the hit point over r is the unit normal. From (0,0,-5) along +Z
    // with r 0.5, the distance is 4.5 and the normal (0,0,-1).
    return LocalHit{*t, (origin + direction * *t) / r};
}

} // namespace platform
