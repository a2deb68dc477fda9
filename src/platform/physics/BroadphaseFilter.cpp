/*
 * Sorts actors into five groups by kind, motion and attachment to a body, then settles each
 * broadphase pair from those bits, reading the actors themselves only when a riding trigger is
 * involved.
 */
#include "platform/physics/BroadphaseFilter.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/PhysicsActor.h"

namespace platform {

namespace {
// Bullet's built-in filter groups take bits 0 to 5, so these start at bit 6 to stay distinct.
constexpr int kDynamicBody = 1 << 6;
constexpr int kKinematicBody = 1 << 7;
constexpr int kStaticCollider = 1 << 8;
constexpr int kFreeTrigger = 1 << 9;
constexpr int kRidingTrigger = 1 << 10;
} // namespace

// The masks must stay symmetric, since a pair needs both sides to agree. The result is a snapshot:
// a change of kind, kinematic or body needs new bits.
FilterBits filterBits(const PhysicsActor& a) {
    constexpr int kDefault = btBroadphaseProxy::DefaultFilter;
    switch (a.kind) {
    case PhysicsActor::Kind::Body:
        return a.kinematic
                   ? FilterBits{kKinematicBody,
                                kDefault | kDynamicBody | kFreeTrigger | kRidingTrigger}
                   : FilterBits{kDynamicBody, kDefault | kDynamicBody | kKinematicBody |
                                                  kStaticCollider | kFreeTrigger | kRidingTrigger};
    case PhysicsActor::Kind::Static:
        return {kStaticCollider, kDefault | kDynamicBody | kRidingTrigger};
    case PhysicsActor::Kind::Trigger:
        break;
    }
    return a.body ? FilterBits{kRidingTrigger, kDefault | kDynamicBody | kKinematicBody |
                                                   kStaticCollider | kFreeTrigger | kRidingTrigger}
                  : FilterBits{kFreeTrigger,
                               kDefault | kDynamicBody | kKinematicBody | kRidingTrigger};
}

bool BroadphaseFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // A static collider (256) against a kinematic body's mask (1 + 64 + 512 + 1024) gives 0, so
    // that pair ends here.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    if (!((p0->m_collisionFilterGroup | p1->m_collisionFilterGroup) & kRidingTrigger))
        return true;
    // A riding trigger is in the pair: only the parts of one body are kept apart.
    const PhysicsActor* a = PhysicsActor::of(static_cast<btCollisionObject*>(p0->m_clientObject));
    const PhysicsActor* b = PhysicsActor::of(static_cast<btCollisionObject*>(p1->m_clientObject));
    // Relies on a body's own actor holding the same body pointer as its riding triggers; a pair
    // with an actorless object passes.
    return !a || !b || a->body != b->body;
}

} // namespace platform
