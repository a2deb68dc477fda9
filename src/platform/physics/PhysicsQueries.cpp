/*
 * Answers ray casts and box overlaps with the colliders they meet. Both kinds of query apply
 * pending joins and leaves first and let broadphase bounds narrow the search. A ray then asks the
 * colliders of each candidate actor for an exact hit, while a box goes through Bullet's contact
 * test as a temporary probe. Layers are checked per collider, and results are sorted with serial
 * numbers so that their order does not hang on Bullet's. raycast reuses lists held by the world,
 * so its result is copied out before the next call.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsActor.h"

// Rays and overlaps against the world, each first bringing Bullet's objects to their transforms.

namespace platform {

namespace {
bool inMask(const Collider& c, std::uint32_t mask) {
    // Layer 3 tests bit 8 of the mask. The layer must lie in 0 to 31, as a wider shift is
    // undefined.
    return (mask & (1u << static_cast<unsigned>(c.object().layer()))) != 0;
}

// A candidate for a query: an actor with a collider on an asked-for layer. A body's colliders
// may sit on several layers; its hits are filtered per collider, so a body none of whose
// colliders is asked for is not tested at all.
bool queryCandidate(const btBroadphaseProxy* proxy, std::uint32_t mask) {
    const PhysicsActor* a =
        PhysicsActor::of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!a)
        return false;
    return std::any_of(a->colliders.begin(), a->colliders.end(),
                       [mask](const Collider* c) { return inMask(*c, mask); });
}

// Every actor whose bounds the ray crosses, from the broadphase alone.
class RayCandidates : public btBroadphaseRayCallback {
public:
    // Fills in the fields that Bullet's tree walk reads from the callback. The two points must
    // differ, since a zero vector has no direction to normalise.
    RayCandidates(const btVector3& from, const btVector3& to, std::vector<PhysicsActor*>& out)
        : out_(out) {
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // An axis the ray does not move along gets a huge inverse instead of a division by
            // zero.
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        // The unit direction dotted with the whole span is the ray's length: from the origin to
        // (0, 0, -5) it is 5.
        m_lambda_max = dir.dot(to - from);
    }
    // Takes actors on any layer; rayHits applies the mask to each collider afterwards.
    bool process(const btBroadphaseProxy* proxy) override {
        if (PhysicsActor* a =
                PhysicsActor::of(static_cast<const btCollisionObject*>(proxy->m_clientObject)))
            out_.push_back(a);
        return true;
    }

private:
    std::vector<PhysicsActor*>& out_;
};

// Gathers the colliders that touch the probe. A collider is added once per contact point, so it
// can appear several times until overlapBox removes the repeats.
class OverlapCollector : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCollector(const btCollisionObject& probe, std::uint32_t mask,
                     std::vector<Collider*>& out)
        : probe_(probe), mask_(mask), out_(out) {}
    // Replaces Bullet's default group and mask test, so the asked-for layers alone decide.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return queryCandidate(proxy, mask_);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // A positive distance is a gap between the shapes; 0 is a touch and counts.
        if (cp.getDistance() > 0.0f)
            return 0.0f;
        // The probe can be on either side of the pair, and the index must come from the other
        // side: with the probe second, the collider is found by i0.
        const bool probeFirst = w0->getCollisionObject() == &probe_;
        const PhysicsActor* a = PhysicsActor::of((probeFirst ? w1 : w0)->getCollisionObject());
        Collider* c = a ? a->colliderAt(probeFirst ? i1 : i0) : nullptr;
        if (c && inMask(*c, mask_))
            out_.push_back(c);
        return 0.0f;
    }

private:
    const btCollisionObject& probe_;
    std::uint32_t mask_;
    std::vector<Collider*>& out_;
};
} // namespace

// Gives a finite length that covers all bounds in the broadphase, so a ray with infinite
// maxDistance still has an end point. No point of a box is farther away than its farthest corner:
// for bounds (0, 0, 0) to (3, 4, 0) seen from the origin that is 5, and the result is 6.
float PhysicsWorld::rayReach(const glm::vec3& origin) const {
    if (world_->getNumCollisionObjects() == 0)
        return 0.0f;
    btVector3 lo;
    btVector3 hi;
    broadphase_->getBroadphaseAabb(lo, hi);
    float reach = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner choose low or high per axis: corner 5 takes high x, low y and
        // high z.
        const glm::vec3 p((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                          (corner & 4) ? hi.z() : lo.z());
        reach = std::max(reach, glm::length(p - origin));
    }
    return reach + 1.0f;
}

// Appends to out and then sorts all of it, so callers pass an empty list.
void PhysicsWorld::rayHits(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                           std::vector<RaycastHit>& out) {
    // Flushing comes first so that colliders which just joined have actors to sync; rayReach below
    // then reads the updated bounds.
    flush();
    syncPoses(true);
    const float dirLength = glm::length(ray.direction);
    const float length = std::min(maxDistance, rayReach(ray.origin));
    // Written as negated tests so that a NaN length is turned away along with zero and negative
    // ones.
    if (!(dirLength > 0.0f) || !(length > 0.0f))
        return;
    // With a unit direction, distances along the ray are in metres: a direction of (0, 0, -2) and
    // a maxDistance of 10 still reach 10 metres, not 20.
    const Ray unit{ray.origin, ray.direction / dirLength};
    std::vector<PhysicsActor*>& candidates = rayCandidates_;
    candidates.clear();
    RayCandidates search(toBt(unit.origin), toBt(unit.at(length)), candidates);
    broadphase_->rayTest(toBt(unit.origin), toBt(unit.at(length)), search);
    for (const PhysicsActor* a : candidates)
        for (const Collider* c : a->colliders)
            if (inMask(*c, layerMask))
                if (auto hit = c->raycast(unit, length))
                    out.push_back(*hit);
    // Hits at the same distance are ordered by serial, so a tie between two colliders is settled
    // the same way each time.
    std::sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) {
        return x.distance != y.distance ? x.distance < y.distance
                                        : x.collider->serial_ < y.collider->serial_;
    });
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance,
                                                std::uint32_t layerMask) {
    // Every vehicle looks along a tap's ray, so the lists are kept.
    rayFound_.clear();
    rayHits(ray, maxDistance, layerMask, rayFound_);
    if (rayFound_.empty())
        return std::nullopt;
    return rayFound_.front();
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Ray& ray, float maxDistance,
                                                 std::uint32_t layerMask) {
    std::vector<RaycastHit> hits;
    rayHits(ray, maxDistance, layerMask, hits);
    return hits;
}

std::vector<Collider*> PhysicsWorld::overlapBox(const glm::vec3& center,
                                                const glm::vec3& halfExtents,
                                                const glm::quat& rotation,
                                                std::uint32_t layerMask) {
    std::vector<Collider*> found;
    overlapBox(center, halfExtents, rotation, layerMask, found);
    return found;
}

void PhysicsWorld::overlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                              const glm::quat& rotation, std::uint32_t layerMask,
                              std::vector<Collider*>& found) {
    flush();
    syncPoses(true);
    found.clear();
    // Negative half extents count as 0.
    btBoxShape box(toBt(glm::max(halfExtents, glm::vec3(0.0f))));
    box.setMargin(0.0f);
    // The probe is handed to contactTest without joining the world, so it can live on the stack
    // together with its shape.
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(toBt(center, glm::normalize(rotation)));
    OverlapCollector collector(probe, layerMask, found);
    world_->contactTest(&probe, collector);
    // std::unique drops only neighbouring repeats, and sorting by serial brings them together:
    // serials 7, 3, 7 become 3, 7, 7 and then 3, 7.
    std::sort(found.begin(), found.end(),
              [](const Collider* x, const Collider* y) { return x->serial_ < y->serial_; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
}

} // namespace platform
