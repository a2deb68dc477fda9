#include "platform/physics/UnheardTriggers.h"

#include <btBulletCollisionCommon.h>

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/RigidBody.h"

namespace platform::unheard_triggers {

namespace {
bool takesTriggers(const Object& object) {
    for (const auto& c : object.components())
        if (c->hasStepHook(Component::kTriggerHook))
            return true;
    return false;
}

// Only pairs whose algorithm makes one manifold of its own and no others later: a compound's or
// a mesh's make theirs as parts come to overlap, which skipping would move.
bool simpleShape(const btCollisionObject& object) {
    const btCollisionShape* shape = object.getCollisionShape();
    return shape && shape->isConvex() && !shape->isCompound();
}

bool unheardPair(const btCollisionObject& o0, const btCollisionObject& o1) {
    if (!PhysicsActor::isTriggerObject(o0) && !PhysicsActor::isTriggerObject(o1))
        return false;
    PhysicsActor* a0 = PhysicsActor::of(&o0);
    PhysicsActor* a1 = PhysicsActor::of(&o1);
    return a0 && a1 && simpleShape(o0) && simpleShape(o1) && !heard(*a0) && !heard(*a1);
}

void clearPoints(btBroadphasePair& pair, btManifoldArray& manifolds) {
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i)
        if (manifolds[i]->getNumContacts() > 0)
            manifolds[i]->clearManifold();
}
} // namespace

bool heard(PhysicsActor& actor) {
    const std::uint64_t now = Object::layoutVersion();
    if (actor.heardVersion == now)
        return actor.heardNow;
    // A body without colliders, or an actor being rebuilt, counts as heard until it has some.
    bool heard = actor.colliders.empty();
    for (const Collider* c : actor.colliders)
        heard = heard || takesTriggers(c->object());
    if (!heard && actor.body)
        heard = takesTriggers(actor.body->object());
    actor.heardNow = heard;
    actor.heardVersion = now;
    return heard;
}

void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
    const auto& o0 = *static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto& o1 = *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!unheardPair(o0, o1)) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // Kept from call to call, so steady play allocates nothing.
    static thread_local btManifoldArray manifolds;
    if (pair.m_algorithm) {
        manifolds.resize(0);
        pair.m_algorithm->getAllContactManifolds(manifolds);
        if (manifolds.size() > 0) {
            clearPoints(pair, manifolds);
            return;
        }
    }
    // Made here as Bullet makes it: the algorithm, and the manifold at its first test.
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    if (pair.m_algorithm)
        clearPoints(pair, manifolds);
}

} // namespace platform::unheard_triggers
