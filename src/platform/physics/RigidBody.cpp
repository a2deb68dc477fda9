/*
 * Keeps a body's settings and velocities and passes changes on to Bullet and the physics world.
 * Setters store the value first, then ask for a rebuild (mass, kinematic) or for the settings to
 * be applied (drag, gravity, constraints). Velocity and force calls go straight to Bullet when
 * simulated() finds a body; otherwise velocities wait in the members and forces add up in the
 * pending sums. Pose calls go through the object's transform instead.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsFieldCodecs.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

namespace {
// Masses below this make Bullet's inverse mass overflow.
constexpr float kMinMass = 1e-7f;

// Clearing PositionY (2) in a set of 7, for example, gives 7 & ~2 = 5: X and Z stay frozen.
void setFlag(Freeze& set, Freeze flag, bool on) {
    const auto bits = static_cast<std::uint8_t>(set);
    const auto f = static_cast<std::uint8_t>(flag);
    set = static_cast<Freeze>(on ? bits | f : bits & ~f);
}
// Each field changes one flag of the current set, so the six can be read in any order without
// undoing each other.
template <Freeze F> void freezeField(FieldTable<RigidBody>& t, const char* name) {
    t.property<bool>(name, [](RigidBody& b, bool on) {
        Freeze f = b.constraints();
        setFlag(f, F, on);
        b.setConstraints(f);
    });
}
} // namespace

void RigidBody::describe(FieldTable<RigidBody>& t) {
    t.property<PositiveFloat>("mass", [](RigidBody& b, PositiveFloat v) { b.mass_ = v.value; })
        .property<NonNegativeFloat>("drag",
                                    [](RigidBody& b, NonNegativeFloat v) { b.drag_ = v.value; })
        .property<NonNegativeFloat>(
            "angularDrag", [](RigidBody& b, NonNegativeFloat v) { b.angularDrag_ = v.value; })
        .field("velocity", &RigidBody::velocity_)
        .field("angularVelocity", &RigidBody::angularVelocity_)
        .field("useGravity", &RigidBody::useGravity_)
        .field("isKinematic", &RigidBody::kinematic_);
    freezeField<Freeze::PositionX>(t, "freezePositionX");
    freezeField<Freeze::PositionY>(t, "freezePositionY");
    freezeField<Freeze::PositionZ>(t, "freezePositionZ");
    freezeField<Freeze::RotationX>(t, "freezeRotationX");
    freezeField<Freeze::RotationY>(t, "freezeRotationY");
    freezeField<Freeze::RotationZ>(t, "freezeRotationZ");
}

void RigidBody::onEnable() {
    world_ = &engine().physics();
    // Set before the world is told, so that bodyChanged finds the new state.
    wanted_ = true;
    world_->bodyChanged(*this);
}

void RigidBody::onDisable() {
    wanted_ = false;
    // There is no world until the first onEnable.
    if (world_)
        world_->bodyChanged(*this);
}

void RigidBody::changed() {
    // Recorded even when there is no world to tell yet, so an early change still leaves its mark.
    rebuild_ = true;
    if (world_)
        world_->bodyChanged(*this);
}

void RigidBody::settingsChanged() {
    if (world_)
        world_->bodySettingsChanged(*this);
}

btRigidBody* RigidBody::simulated() const {
    return actor_ ? actor_->rigidBody() : nullptr;
}

void RigidBody::setMass(float kilograms) {
    // Zero, negative and NaN masses all become kMinMass, because std::max returns its first
    // argument unless the second compares greater.
    mass_ = std::max(kMinMass, kilograms);
    changed();
}

void RigidBody::setDrag(float drag) {
    drag_ = std::max(0.0f, drag);
    settingsChanged();
}

void RigidBody::setAngularDrag(float drag) {
    angularDrag_ = std::max(0.0f, drag);
    settingsChanged();
}

void RigidBody::setUseGravity(bool use) {
    useGravity_ = use;
    settingsChanged();
}

void RigidBody::setKinematic(bool kinematic) {
    // Setting the same value again must not cost a rebuild.
    if (kinematic_ == kinematic)
        return;
    kinematic_ = kinematic;
    changed();
}

void RigidBody::setConstraints(Freeze frozen) {
    constraints_ = frozen;
    // The stored velocities lose their frozen components for good: unfreezing an axis later does
    // not bring its old speed back.
    velocity_ *= freeLinearAxes(frozen);
    angularVelocity_ *= freeAngularAxes(frozen);
    settingsChanged();
}

// Bullet's value wins while the body is simulated, as velocity_ does not follow the steps here.
glm::vec3 RigidBody::velocity() const {
    const btRigidBody* rb = simulated();
    return rb ? toGlm(rb->getLinearVelocity()) : velocity_;
}

void RigidBody::setVelocity(const glm::vec3& v) {
    velocity_ = v * freeLinearAxes(constraints_);
    if (btRigidBody* rb = simulated()) {
        rb->setLinearVelocity(toBt(velocity_));
        // A sleeping body would otherwise keep the new velocity without moving.
        rb->activate();
    }
}

glm::vec3 RigidBody::angularVelocity() const {
    const btRigidBody* rb = simulated();
    return rb ? toGlm(rb->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::setAngularVelocity(const glm::vec3& v) {
    angularVelocity_ = v * freeAngularAxes(constraints_);
    if (btRigidBody* rb = simulated()) {
        rb->setAngularVelocity(toBt(angularVelocity_));
        rb->activate();
    }
}

glm::vec3 RigidBody::position() const {
    return transform().position();
}
void RigidBody::setPosition(const glm::vec3& p) {
    transform().setPosition(p);
}
glm::quat RigidBody::rotation() const {
    return transform().rotation();
}
void RigidBody::setRotation(const glm::quat& q) {
    transform().setRotation(q);
}

void RigidBody::setRotationAboutCentreOfMass(const glm::quat& q) {
    if (!actor_) {
        transform().setRotation(q);
        return;
    }
    Transform& t = transform();
    const glm::vec3 centre = toGlm(actor_->offset.getOrigin());
    const glm::quat turned = glm::normalize(q);
    // Solves position + rotation * centre = newPosition + turned * centre. With the origin at
    // (0,0,0), centre (1,0,0) and a quarter turn about Y, turned * centre is (0,0,-1), so the
    // origin moves to (1,0,1) and the centre stays at (1,0,0).
    t.setPositionAndRotation(t.position() + t.rotation() * centre - turned * centre, turned);
}

// Without a Bullet body this is the object's origin, even if the colliders would put the centre of
// mass elsewhere.
glm::vec3 RigidBody::worldCenterOfMass() const {
    const btRigidBody* rb = simulated();
    return rb ? toGlm(rb->getCenterOfMassPosition()) : transform().position();
}

void RigidBody::addForce(const glm::vec3& force) {
    if (btRigidBody* rb = simulated()) {
        rb->applyCentralForce(toBt(force));
        rb->activate();
    } else {
        pendingForce_ += force;
    }
}

void RigidBody::addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint) {
    const glm::vec3 arm = worldPoint - worldCenterOfMass();
    if (btRigidBody* rb = simulated()) {
        rb->applyForce(toBt(force), toBt(arm));
        rb->activate();
    } else {
        pendingForce_ += force;
        // The frozen axes are masked before the cross product because Bullet's applyForce does the
        // same, so a waiting force turns the body as a direct one would.
        pendingTorque_ += glm::cross(arm, force * freeLinearAxes(constraints_));
    }
}

void RigidBody::addExplosionForce(float force, const glm::vec3& centre, float radius,
                                  float upwardsModifier) {
    const glm::vec3 com = worldCenterOfMass();
    // Stays the centre of mass when there is no actor or it has no colliders.
    glm::vec3 nearest = com;
    if (actor_) {
        float best = std::numeric_limits<float>::infinity();
        for (const Collider* c : actor_->colliders) {
            const glm::vec3 p = c->closestPoint(centre);
            const float d = glm::length(p - centre);
            if (d < best) {
                best = d;
                nearest = p;
            }
        }
    }
    const float distance = glm::length(nearest - centre);
    if (radius > 0.0f && distance >= radius)
        return;
    // Force 100, radius 10 and distance 4 give 100 * (1 - 0.4) = 60. The radius test also keeps a
    // zero radius out of the division.
    const float magnitude = radius > 0.0f ? force * (1.0f - distance / radius) : force;
    // The lowered centre only tilts the push upwards; the falloff above uses the real centre.
    const glm::vec3 from = centre - glm::vec3(0.0f, upwardsModifier, 0.0f);
    glm::vec3 direction = nearest - from;
    // A centre inside a collider can be its own nearest point, which leaves no direction, so the
    // push goes towards the centre of mass, or straight up if that coincides too. Normalizing a
    // zero vector would give NaN.
    if (glm::length(direction) < 1e-6f)
        direction = com - from;
    if (glm::length(direction) < 1e-6f)
        direction = glm::vec3(0.0f, 1.0f, 0.0f);
    addForceAtPosition(glm::normalize(direction) * magnitude, nearest);
}

bool RigidBody::isSleeping() const {
    const btRigidBody* rb = simulated();
    return rb && rb->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::sleep() {
    if (btRigidBody* rb = simulated()) {
        if (kinematic_)
            return;
        // Cleared so that the body does not resume its old motion when it wakes.
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setActivationState(ISLAND_SLEEPING);
    }
}

void RigidBody::wakeUp() {
    // Without true, Bullet's activate ignores static and kinematic bodies.
    if (btRigidBody* rb = simulated())
        rb->activate(true);
}

} // namespace platform
