#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <LinearMath/btTransform.h>
#include <glm/glm.hpp>

class btCollisionShape;
class btRigidBody;

namespace platform {

class Collider;
class Object;
struct PhysicsMaterial;
class RigidBody;
class Transform;

// One Bullet collision object of the physics world (internal to it): a rigid body with its solid
// colliders as one shape, a static solid collider, or a trigger volume, which moves with its
// body when it has one. Its user pointer leads back here.
class PhysicsActor {
public:
    enum class Kind { Body, Static, Trigger };

    PhysicsActor(Kind kind, std::uint64_t serial);
    ~PhysicsActor();
    PhysicsActor(const PhysicsActor&) = delete;
    PhysicsActor& operator=(const PhysicsActor&) = delete;

    // Inline: Bullet asks it for every contact point it makes, through the material combine.
    static PhysicsActor* of(const btCollisionObject* object) {
        return object ? static_cast<PhysicsActor*>(object->getUserPointer()) : nullptr;
    }
    // The serial and kind are also kept on the Bullet object itself, beside its user pointer, so
    // the contact reports of each step sort their pairs without reading every actor.
    static std::uint64_t serialOf(const btCollisionObject& object) {
        return static_cast<std::uint32_t>(object.getUserIndex());
    }
    static bool isTriggerObject(const btCollisionObject& object) {
        return object.getUserIndex2() == kTriggerTag;
    }
    // Leads the Bullet object back here and notes the serial and kind on it. Serials fit in 32
    // bits (see ContactReporter's pair key).
    void tagObject() {
        object->setUserPointer(this);
        object->setUserIndex(static_cast<int>(static_cast<std::uint32_t>(serial)));
        object->setUserIndex2(isTrigger() ? kTriggerTag : 0);
    }

    // The collider behind a shape index Bullet reports (-1 for a shape that is not a compound).
    Collider* colliderAt(int index) const {
        if (colliders.empty())
            return nullptr;
        return index >= 0 && static_cast<std::size_t>(index) < colliders.size()
                   ? colliders[static_cast<std::size_t>(index)]
                   : colliders.front();
    }
    // The object that receives this actor's contact reports.
    Object& reportObject() const;
    bool isTrigger() const { return kind == Kind::Trigger; }
    // Body: its Bullet body once built; nullptr for the other kinds.
    btRigidBody* rigidBody() const { return simulated; }

    Kind kind;
    std::uint64_t serial;

    // What each step reads and writes of a body, together in memory ahead of the rest.
    // Body: its Bullet body once built, and its object's transform.
    btRigidBody* simulated = nullptr;
    Transform* transform = nullptr;
    // Transform version last matched (the object's; for a body's trigger, relative to the body).
    std::uint64_t version = 0;
    glm::vec3 velocityBeforeStep{0.0f};
    bool awakeBeforeStep = false;
    // Body: copies of its component's settings, kept as they change.
    bool kinematic = false;
    bool constrained = false;
    bool rotationFrozen = false;
    // Body: the offset does not turn (its basis is the identity), so products with it are cheaper.
    bool offsetUnturned = false;
    // Body: some collider sits on another object than the body's, so its versions need a look.
    bool collidersOnChildren = false;
    bool rebuild = false;
    bool inWorld = false;
    // Body: the centre of mass in the object's frame. Trigger with a body: its pose in the body
    // object's frame. Static and free Trigger: the shape's pose in its object's frame.
    btTransform offset = btTransform::getIdentity();
    // Body: the inverse of offset, kept for writing poses back after each step.
    btTransform offsetInverse = btTransform::getIdentity();
    glm::vec3 scale{1.0f};

    // Body: the component. Trigger: the body it moves with, or nullptr. Static: nullptr.
    RigidBody* body = nullptr;
    // Body: its solid colliders in shape order. Static and Trigger: the one collider.
    std::vector<Collider*> colliders;
    // Body: the trigger volumes that move with it.
    std::vector<PhysicsActor*> triggers;
    std::unique_ptr<btCollisionObject> object;
    // Shared with other actors of identical shapes (ShapeCache).
    std::shared_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
    // The material all its colliders share, or nullptr when a body's colliders differ.
    const PhysicsMaterial* material = nullptr;
    // Body: each child collider's version relative to the body object, to notice moved children.
    std::vector<std::uint64_t> childVersions;
    // Out of the world, its Bullet object and shape kept for its component's return.
    bool parked = false;
    // Given back from parking: its Bullet object is made afresh in place before it rejoins.
    bool returning = false;
    // Whether a component takes the trigger reports of its colliders' objects and its body's
    // (UnheardTriggers), as of the object layout version noted; forgotten when they change.
    bool heardNow = true;
    std::uint64_t heardVersion = kUnknownLayout;
    void membersChanged() { heardVersion = kUnknownLayout; }

    // Whether the shape is one collider's, made at this scale since its last change, so a
    // returning or rebuilt actor can keep it.
    bool shapeMadeFrom(const Collider& c, const glm::vec3& atScale) const;
    // Notes the one collider (or none, for other shapes) the shape was just made from.
    void setShapeSource(const Collider* c, const glm::vec3& atScale);

private:
    static constexpr int kTriggerTag = 1;
    static constexpr std::uint64_t kUnknownLayout = ~std::uint64_t{0};
    const Collider* shapeCollider_ = nullptr;
    std::uint64_t shapeRevision_ = 0;
    glm::vec3 shapeScale_{0.0f};
};

} // namespace platform
