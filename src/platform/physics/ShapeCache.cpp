/*
 * Hands out one shared shape for equal requests. share() turns the new shape into a key and looks
 * it up: a live match is returned and the new one is destroyed, otherwise the new one is recorded.
 * The map holds weak pointers, so the users alone keep a shape alive, and sweep() drops the dead
 * entries.
 */
#include "platform/physics/ShapeCache.h"

#include <algorithm>
#include <bit>
#include <optional>

#include <btBulletCollisionCommon.h>

namespace platform {

namespace {
// Comparing bits keeps equality in step with the hash; 0.0 and -0.0 count as different.
std::uint32_t bits(btScalar x) {
    return std::bit_cast<std::uint32_t>(x);
}

// What makes a shape what it is, or nothing for a shape that is not shared.
std::optional<ShapeCache::Key> keyOf(const btCollisionShape& shape) {
    int axis = 0;
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
    case SPHERE_SHAPE_PROXYTYPE:
        break;
    case CAPSULE_SHAPE_PROXYTYPE:
        axis = static_cast<const btCapsuleShape&>(shape).getUpAxis();
        break;
    default:
        return std::nullopt;
    }
    // The cast holds because the three kinds let through above all derive from
    // btConvexInternalShape.
    const auto& convex = static_cast<const btConvexInternalShape&>(shape);
    const btVector3& d = convex.getImplicitShapeDimensions();
    const btVector3& s = convex.getLocalScaling();
    return ShapeCache::Key{static_cast<std::uint32_t>(shape.getShapeType()),
                           static_cast<std::uint32_t>(axis),
                           bits(d.x()),
                           bits(d.y()),
                           bits(d.z()),
                           bits(convex.getMargin()),
                           bits(s.x()),
                           bits(s.y()),
                           bits(s.z())};
}
} // namespace

std::size_t ShapeCache::KeyHash::operator()(const Key& key) const {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t k : key)
        h = (h ^ k) * 1099511628211ull;
    return static_cast<std::size_t>(h);
}

std::shared_ptr<btCollisionShape> ShapeCache::share(std::unique_ptr<btCollisionShape> made) {
    const auto key = keyOf(*made);
    if (!key)
        return std::shared_ptr<btCollisionShape>(std::move(made));
    // Creates an empty slot for a new key, or finds one whose shape may have died; both fail the
    // lock and are filled below.
    std::weak_ptr<btCollisionShape>& slot = shapes_[*key];
    if (auto kept = slot.lock())
        return kept;
    std::shared_ptr<btCollisionShape> shape(std::move(made));
    slot = shape;
    // The local pointer keeps the new entry alive through the sweep.
    if (shapes_.size() >= sweepAt_)
        sweep();
    return shape;
}

void ShapeCache::sweep() {
    std::erase_if(shapes_, [](const auto& entry) { return entry.second.expired(); });
    // With 200 live entries the next sweep comes at 400, so its cost is spread over many
    // insertions.
    sweepAt_ = std::max<std::size_t>(64, 2 * shapes_.size());
}

} // namespace platform
