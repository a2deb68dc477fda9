#include "platform/physics/PhysicsWorld.h"

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/ActorPose.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/OffsetProduct.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/RigidBody.h"

// The poses between the objects' transforms and Bullet: to Bullet before a step or a query,
// back to the transforms after a step.

namespace platform {

namespace {
// Bullet turns torque into spin through the world inertia after masking the torque, so on a
// tilted body a frozen axis would still turn a little; the spin is masked instead. It is added
// before the step's damping, hence divided by it.
void spinFromTorque(btRigidBody& rb, float dt) {
    const btVector3 spin =
        rb.getInvInertiaTensorWorld() * rb.getTotalTorque() * rb.getAngularFactor() * dt;
    const float damping = std::pow(1.0f - rb.getAngularDamping(), dt);
    const btVector3 force = rb.getTotalForce();
    rb.clearForces();
    rb.applyCentralForce(force);
    rb.setAngularVelocity(rb.getAngularVelocity() + (damping > 0.0f ? spin / damping : spin));
}
} // namespace

bool PhysicsWorld::syncBody(PhysicsActor& a, bool forQuery) {
    const Transform& t = *a.transform;
    const std::uint64_t v = t.version();
    const bool moved = v != a.version;
    if (moved && t.lossyScale() != a.scale)
        a.rebuild = true;
    for (std::size_t k = 0; a.collidersOnChildren && k < a.colliders.size() && !a.rebuild; ++k) {
        const Collider& c = *a.colliders[k];
        if (&c.object() != &a.body->object() &&
            versionOnBody(c.transform(), t) != a.childVersions[k])
            a.rebuild = true;
    }
    if (a.rebuild) {
        rebuildBody(a);
        return true;
    }
    btRigidBody* rb = a.simulated;
    if (moved) {
        const btTransform pose = timesOffset(objectPose(t), a.offset, a.offsetUnturned);
        rb->setWorldTransform(pose);
        if (!a.kinematic) {
            rb->setInterpolationWorldTransform(pose);
            rb->activate(true);
        }
        a.version = v;
    }
    if (forQuery)
        world_->updateSingleAabb(rb);
    return false;
}

void PhysicsWorld::syncPoses(bool forQuery) {
    for (PhysicsActor* body : bodies_)
        syncBody(*body, forQuery);
    syncColliders(forQuery);
}

void PhysicsWorld::prepareStep(float dt) {
    passOnMaterialChanges();
    // One walk over the bodies: each is brought to its transform, then what the reports need of
    // it before the step is noted.
    bool rebuilt = false;
    for (PhysicsActor* body : bodies_) {
        PhysicsActor& a = *body;
        rebuilt |= syncBody(a, false);
        btRigidBody* rb = a.simulated;
        a.velocityBeforeStep = toGlm(rb->getLinearVelocity());
        a.awakeBeforeStep = rb->isActive();
        if (a.rotationFrozen && !rb->getTotalTorque().fuzzyZero())
            spinFromTorque(*rb, dt);
    }
    // A rebuilt body wakes those touching it, which may have been passed already.
    if (rebuilt)
        for (PhysicsActor* body : bodies_)
            body->awakeBeforeStep = body->simulated->isActive();
    syncColliders(false);
}

void PhysicsWorld::syncColliders(bool forQuery) {
    for (PhysicsActor* trigger : triggers_) {
        PhysicsActor& a = *trigger;
        if (!a.body) {
            syncSingle(a);
            continue;
        }
        // A trigger on a body rides with it, placed afresh only when it moved on the body.
        const PhysicsActor* owner = a.body->actor_;
        const btRigidBody* rb = owner ? owner->rigidBody() : nullptr;
        if (!rb)
            continue;
        const Transform& own = a.colliders.front()->transform();
        if (versionOnBody(own, a.body->transform()) != a.version)
            follow(a);
        a.object->setWorldTransform(
            timesOffset(rb->getWorldTransform(), owner->offsetInverse, owner->offsetUnturned) *
            a.offset);
        if (forQuery)
            world_->updateSingleAabb(a.object.get());
    }
    for (PhysicsActor* fixed : statics_)
        syncSingle(*fixed);
}

void PhysicsWorld::follow(PhysicsActor& a) {
    if (a.colliders.front()->transform().lossyScale() != a.scale)
        reshapeSingle(a);
    else
        placeSingle(a);
}

void PhysicsWorld::syncSingle(PhysicsActor& a) {
    if (a.colliders.front()->transform().version() == a.version)
        return;
    follow(a);
    world_->updateSingleAabb(a.object.get());
}

void PhysicsWorld::writeBack() {
    for (PhysicsActor* body : bodies_) {
        PhysicsActor& a = *body;
        btRigidBody* rb = a.simulated;
        if (a.kinematic || (!a.awakeBeforeStep && !rb->isActive()))
            continue;
        if (a.constrained) {
            rb->setLinearVelocity(rb->getLinearVelocity() * rb->getLinearFactor());
            rb->setAngularVelocity(rb->getAngularVelocity() * rb->getAngularFactor());
        }
        const btTransform pose =
            timesOffset(rb->getWorldTransform(), a.offsetInverse, a.offsetUnturned);
        Transform& t = *a.transform;
        t.setPositionAndRotation(toGlm(pose.getOrigin()), toGlm(pose.getRotation()));
        a.version = t.version();
    }
}

} // namespace platform
