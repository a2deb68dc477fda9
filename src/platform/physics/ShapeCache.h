#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

class btCollisionShape;

namespace platform {

// Shares identical shapes between actors (internal to the physics world): a crowd of vehicles
// of one model then has one shape, which Bullet reads for all of them, instead of one copy each
// spread over memory. Shapes are equal when their kind, axis, dimensions, margin and scaling are
// the same to the bit; only plain convex shapes (boxes, spheres, capsules) are shared, as they
// are never changed once made.
class ShapeCache {
public:
    // The shape equal to the one just made, if an actor still uses one, else the one made.
    std::shared_ptr<btCollisionShape> share(std::unique_ptr<btCollisionShape> made);
    // Shapes known, in use or not yet swept, for checks.
    std::size_t size() const { return shapes_.size(); }

    // What makes a shape what it is, bit for bit.
    using Key = std::array<std::uint32_t, 9>;

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    void sweep();

    std::unordered_map<Key, std::weak_ptr<btCollisionShape>, KeyHash> shapes_;
    // Entries since the last sweep of shapes nobody uses any more.
    std::size_t sweepAt_ = 64;
};

} // namespace platform
