/*
 * Averages the friction and bounciness of touching colliders for Bullet and keeps the materials
 * shared by name. Values reach a contact point in one of two ways. takeMaterial copies an actor's
 * single material onto its Bullet object, where the two combine functions average it with the
 * other side's, or combineColliderMaterials looks up the two colliders that met and overwrites the
 * point. Table entries are edited in place, so takeChanges compares them with the copies last
 * taken to find out whether Bullet's values are stale.
 */
#include "platform/physics/PhysicsMaterials.h"

#include <bit>
#include <cstdint>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsActor.h"

namespace platform {

namespace {
// Touching colliders use the average of their materials. An actor whose colliders share one
// material carries its values on its Bullet object, combined where Bullet makes each contact
// point; a body whose colliders differ is flagged for the per-point callback, which looks up the
// colliders Bullet touched. Objects of no actor (query probes, other worlds) keep Bullet's rule.
btScalar combinedFriction(const btCollisionObject* o0, const btCollisionObject* o1) {
    if (!o0->getUserPointer() || !o1->getUserPointer())
        return btManifoldResult::calculateCombinedFriction(o0, o1);
    // Frictions of 0.6 and 0.4 give 0.5 here, where Bullet's own rule would multiply them to 0.24.
    return 0.5f * (o0->getFriction() + o1->getFriction());
}

btScalar combinedRestitution(const btCollisionObject* o0, const btCollisionObject* o1) {
    if (!o0->getUserPointer() || !o1->getUserPointer())
        return btManifoldResult::calculateCombinedRestitution(o0, o1);
    return 0.5f * (o0->getRestitution() + o1->getRestitution());
}

bool combineColliderMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                              const btCollisionObjectWrapper* w1, int, int i1) {
    const PhysicsActor* a0 = PhysicsActor::of(w0->getCollisionObject());
    const PhysicsActor* a1 = PhysicsActor::of(w1->getCollisionObject());
    const Collider* c0 = a0 ? a0->colliderAt(i0) : nullptr;
    const Collider* c1 = a1 ? a1->colliderAt(i1) : nullptr;
    // Without a collider on both sides the point keeps the values it already got from the combine
    // functions above.
    if (!c0 || !c1)
        return false;
    cp.m_combinedFriction = 0.5f * (c0->material().friction + c1->material().friction);
    cp.m_combinedRestitution = 0.5f * (c0->material().bounciness + c1->material().bounciness);
    return true;
}

// Comparing bits lets a NaN equal itself; with == it would count as a new change on each check.
bool sameBits(float x, float y) {
    return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
}
} // namespace

void takeMaterial(PhysicsActor& a) {
    if (!a.material)
        return;
    a.object->setFriction(a.material->friction);
    a.object->setRestitution(a.material->bounciness);
}

void installMaterialCombine() {
    static const bool installed = [] {
        gCalculateCombinedFrictionCallback = combinedFriction;
        gCalculateCombinedRestitutionCallback = combinedRestitution;
        gContactAddedCallback = combineColliderMaterials;
        return true;
    }();
    (void)installed;
}

// Compares addresses, not values: two colliders with equal but separate materials give nullptr,
// since either can change on its own.
const PhysicsMaterial* sharedMaterial(const std::vector<Collider*>& colliders) {
    if (colliders.empty())
        return nullptr;
    const PhysicsMaterial* first = &colliders.front()->material();
    for (const Collider* c : colliders)
        if (&c->material() != first)
            return nullptr;
    return first;
}

PhysicsMaterial& MaterialTable::material(const PhysicsMaterial& starting) {
    // A new slot has null values, which marks the first use of a name; later calls ignore the
    // other fields of starting.
    SharedMaterial& slot = materials_[starting.name];
    if (!slot.values) {
        slot.values = std::make_unique<PhysicsMaterial>(starting);
        slot.takenFriction = starting.friction;
        slot.takenBounciness = starting.bounciness;
    }
    return *slot.values;
}

bool MaterialTable::takeChanges() {
    bool changed = false;
    // Runs through the whole table even after a change is found, so that one call takes them all
    // and the next returns false.
    for (auto& [name, shared] : materials_) {
        const PhysicsMaterial& m = *shared.values;
        if (sameBits(m.friction, shared.takenFriction) &&
            sameBits(m.bounciness, shared.takenBounciness))
            continue;
        shared.takenFriction = m.friction;
        shared.takenBounciness = m.bounciness;
        changed = true;
    }
    return changed;
}

} // namespace platform
