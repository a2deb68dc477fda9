#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

class btRigidBody;

namespace platform {

class PhysicsActor;
class PhysicsWorld;

// Axes a body may not move along or turn about, in world space.
enum class Freeze : std::uint8_t {
    None = 0,
    PositionX = 1,
    PositionY = 2,
    PositionZ = 4,
    RotationX = 8,
    RotationY = 16,
    RotationZ = 32,
    Position = 7,
    Rotation = 56,
    All = 63,
};
constexpr Freeze operator|(Freeze a, Freeze b) {
    return static_cast<Freeze>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr Freeze operator&(Freeze a, Freeze b) {
    return static_cast<Freeze>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr bool any(Freeze f) {
    return f != Freeze::None;
}
// 1 for each world axis a body may move along (turn about), 0 for the frozen ones.
inline glm::vec3 freeLinearAxes(Freeze f) {
    return {any(f & Freeze::PositionX) ? 0.0f : 1.0f, any(f & Freeze::PositionY) ? 0.0f : 1.0f,
            any(f & Freeze::PositionZ) ? 0.0f : 1.0f};
}
inline glm::vec3 freeAngularAxes(Freeze f) {
    return {any(f & Freeze::RotationX) ? 0.0f : 1.0f, any(f & Freeze::RotationY) ? 0.0f : 1.0f,
            any(f & Freeze::RotationZ) ? 0.0f : 1.0f};
}

// A simulated body: its object (and the colliders on it and its children) moves under forces,
// gravity and contacts. The body's pose is written to its object's transform after each physics
// step; moving the transform yourself teleports the body, keeping its velocities. SI units:
// kilograms, metres, seconds, radians. The body leaves the world while its object is inactive or
// the component disabled, and keeps its velocities for when it comes back.
class RigidBody : public Component {
public:
    static void describe(FieldTable<RigidBody>& t);

    float mass() const { return mass_; }
    void setMass(float kilograms);
    // Linear and angular drag: each physics step scales the velocity by 1 - drag × 0.02.
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool use);
    // A kinematic body is moved only through its transform and pushes dynamic bodies aside.
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic);
    Freeze constraints() const { return constraints_; }
    void setConstraints(Freeze frozen);

    // Velocity of the centre of mass, metres per second (frozen axes read and stay 0).
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& velocity);
    // Radians per second about world axes.
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& velocity);
    // The object's pose; setting one moves the body like a transform change.
    glm::vec3 position() const;
    void setPosition(const glm::vec3& position);
    glm::quat rotation() const;
    // Turns the object about its origin, which moves the centre of mass when it lies off it.
    void setRotation(const glm::quat& rotation);
    // Turns the body about its centre of mass, which stays where it is (frozen axes included);
    // the object's origin moves round it. Before the body is in the world, as setRotation.
    void setRotationAboutCentreOfMass(const glm::quat& rotation);
    glm::vec3 worldCenterOfMass() const;

    // Forces act during the next physics step only (newtons): call each step to keep pushing.
    void addForce(const glm::vec3& force);
    void addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint);
    // A push away from `centre` moved down by `upwardsModifier`, applied at the point of this
    // body's colliders nearest the centre. Full strength at that point's distance 0, falling
    // linearly to nothing at `radius` (a radius of 0 or less: full strength at any distance).
    void addExplosionForce(float force, const glm::vec3& centre, float radius,
                           float upwardsModifier = 0.0f);

    // A sleeping body costs nothing until a force, a contact or a velocity change wakes it.
    bool isSleeping() const;
    void sleep();
    void wakeUp();

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    // Mass or kinematic changed: the body is rebuilt at the next step.
    void changed();
    // Drag, gravity use or constraints changed: applied to the body in the world at once.
    void settingsChanged();
    // The Bullet body while it is in the world, else nullptr.
    btRigidBody* simulated() const;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    bool useGravity_ = true;
    bool kinematic_ = false;
    Freeze constraints_ = Freeze::None;

    PhysicsWorld* world_ = nullptr;
    PhysicsActor* actor_ = nullptr;
    // The actor kept out of the world while the body is away, so its return allocates nothing.
    PhysicsActor* parked_ = nullptr;
    glm::vec3 pendingForce_{0.0f};
    glm::vec3 pendingTorque_{0.0f};
    bool wanted_ = false;
    bool queued_ = false;
    bool rebuild_ = false;
};

} // namespace platform
