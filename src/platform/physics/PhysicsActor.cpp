/*
 * Tells which object hears an actor's contacts, and remembers the collider, revision and scale
 * behind its shape so an unchanged one can be kept.
 */
#include "platform/physics/PhysicsActor.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/Assert.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace platform {

PhysicsActor::PhysicsActor(Kind k, std::uint64_t s) : kind(k), serial(s) {}

// Defaulted here because deleting childShapes needs btCollisionShape complete, and the header only
// forward-declares it.
PhysicsActor::~PhysicsActor() = default;

Object& PhysicsActor::reportObject() const {
    TAPSTOP_ASSERT(kind == Kind::Body ? body != nullptr : !colliders.empty(),
                   "a physics actor without the component its kind needs");
    return kind == Kind::Body ? body->object() : colliders.front()->object();
}

// Scales compare exactly, so 1.0001 against 1 already means a new shape.
bool PhysicsActor::shapeMadeFrom(const Collider& c, const glm::vec3& atScale) const {
    return shape && shapeCollider_ == &c && shapeRevision_ == c.shapeRevision_ &&
           shapeScale_ == atScale;
}

void PhysicsActor::setShapeSource(const Collider* c, const glm::vec3& atScale) {
    shapeCollider_ = c;
    // With no collider the 0 is never decisive: shapeMadeFrom compares against a real collider's
    // address, so it fails first.
    shapeRevision_ = c ? c->shapeRevision_ : 0;
    shapeScale_ = atScale;
}

} // namespace platform
