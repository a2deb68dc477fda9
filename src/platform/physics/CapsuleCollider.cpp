/*
 * Answers size, volume, nearest-point and ray questions about a capsule for a given object scale,
 * and builds its Bullet shape. They all start from dimensions(), which turns the stored radius,
 * height and axis into world metres, so the simulated shape and the queries agree. The setters end
 * in shapeChanged(), which marks an already built shape as stale.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>
#include <glm/gtc/constants.hpp>

#include "platform/physics/PhysicsFieldCodecs.h"
#include "platform/physics/RaySphere.h"

namespace platform {

void CapsuleCollider::describe(FieldTable<CapsuleCollider>& t) {
    FieldTable<Collider> common;
    describeCommon(common);
    t.inherit(common);
    t.property<NonNegativeFloat>(
         "radius", [](CapsuleCollider& c, NonNegativeFloat v) { c.radius_ = v.value; })
        .property<NonNegativeFloat>(
            "height", [](CapsuleCollider& c, NonNegativeFloat v) { c.height_ = v.value; })
        .field("direction", &CapsuleCollider::direction_);
}

// A negative radius becomes 0, and so does NaN, because std::max keeps its first argument when the
// comparison fails.
void CapsuleCollider::setRadius(float radius) {
    radius_ = std::max(0.0f, radius);
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    height_ = std::max(0.0f, height);
    shapeChanged();
}

void CapsuleCollider::setDirection(CapsuleDirection direction) {
    direction_ = direction;
    shapeChanged();
}

// The axis scale stretches the height, and the larger of the other two scales the radius, since a
// capsule must stay round. Radius 0.5 and height 2 along Y at scale (1, 3, 2) give r = 1 and a
// half straight part of 2 * 3 * 0.5 - 1 = 2.
std::pair<float, float> CapsuleCollider::dimensions(const glm::vec3& scale) const {
    const int axis = static_cast<int>(direction_);
    const glm::vec3 s = glm::abs(scale);
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float r = std::max(radius_ * across, kMinShapeSize);
    const float halfStraight = std::max(0.0f, height_ * s[axis] * 0.5f - r);
    return {r, halfStraight};
}

// Bullet's capsules take the distance between the ball centres, not the whole length, hence 2 *
// half.
std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const glm::vec3& scale) const {
    const auto [r, half] = dimensions(scale);
    switch (direction_) {
    case CapsuleDirection::X:
        return std::make_unique<btCapsuleShapeX>(r, 2.0f * half);
    case CapsuleDirection::Z:
        return std::make_unique<btCapsuleShapeZ>(r, 2.0f * half);
    case CapsuleDirection::Y:
        break;
    }
    return std::make_unique<btCapsuleShape>(r, 2.0f * half);
}

float CapsuleCollider::volume(const glm::vec3& scale) const {
    const auto [r, half] = dimensions(scale);
    return glm::pi<float>() * r * r * (2.0f * half + 4.0f / 3.0f * r);
}

glm::vec3 CapsuleCollider::closestLocalPoint(const glm::vec3& local, const glm::vec3& scale) const {
    const auto [r, half] = dimensions(scale);
    const int axis = static_cast<int>(direction_);
    glm::vec3 spine(0.0f);
    spine[axis] = std::clamp(local[axis], -half, half);
    const glm::vec3 out = local - spine;
    const float d = glm::length(out);
    // The division is reached only when d exceeds r, which is at least kMinShapeSize, so d is
    // never zero there.
    return d <= r ? local : spine + out * (r / d);
}

std::optional<Collider::LocalHit> CapsuleCollider::raycastLocal(const glm::vec3& origin,
                                                                const glm::vec3& direction,
                                                                const glm::vec3& scale) const {
    const auto [r, half] = dimensions(scale);
    const int axis = static_cast<int>(direction_);
    glm::vec3 a(0.0f);
    a[axis] = 1.0f;
    if (glm::length(origin - a * std::clamp(origin[axis], -half, half)) <= r)
        return std::nullopt;
    // The capsule is the union of a cylinder and two balls: the ray enters it where it first
    // enters any of them.
    std::optional<LocalHit> best;
    auto consider = [&](float t, const glm::vec3& normal) {
        if (!best || t < best->distance)
            best = LocalHit{t, normal};
    };
    const glm::vec3 o = origin - a * origin[axis];
    const glm::vec3 d = direction - a * direction[axis];
    const float qa = glm::dot(d, d);
    // qa is near zero when the ray runs along the axis; it can then enter only through an end
    // ball.
    if (qa > 1e-12f) {
        const float qb = glm::dot(o, d);
        const float disc = qb * qb - qa * (glm::dot(o, o) - r * r);
        if (disc >= 0.0f) {
            // The smaller root is the entry. With r = 0.5, a ray from (3, 0, 0) towards -X has qa
            // = 1, qb = -3 and disc = 0.25, so t = 2.5. An entry beyond the straight part is left
            // to the balls.
            const float t = (-qb - std::sqrt(disc)) / qa;
            const glm::vec3 p = origin + direction * t;
            if (t >= 0.0f && std::abs(p[axis]) <= half)
                consider(t, (p - a * p[axis]) / r);
        }
    }
    for (const float end : {-half, half}) {
        const glm::vec3 centre = a * end;
        if (const auto t = raySphere(origin, direction, centre, r))
            consider(*t, (origin + direction * *t - centre) / r);
    }
    return best;
}

} // namespace platform
