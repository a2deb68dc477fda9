#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Ray.h"
#include "platform/scene/FieldTable.h"

class btCollisionShape;

namespace platform {

class PhysicsActor;
class PhysicsWorld;
class RigidBody;

// A shape on an object. It moves with the nearest live RigidBody on its object or a parent
// (all colliders of one body form one compound and never report each other); without one it is
// static and follows its object's transform. A trigger lets everything through and reports what
// enters and leaves it. Queries and reports give the tag and layer of the collider's own object.
class Collider : public Component {
public:
    // Centre of the shape in the object's local space.
    const glm::vec3& center() const { return center_; }
    void setCenter(const glm::vec3& center);
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool trigger);
    // The material in effect: the shared one of the world when named (once enabled).
    const PhysicsMaterial& material() const { return shared_ ? *shared_ : material_; }
    void setMaterial(const PhysicsMaterial& material);

    // The body this collider moves with, or nullptr when static.
    RigidBody* attachedRigidBody() const;
    // Centre and rotation of the shape in the world.
    glm::vec3 worldCenter() const;
    // The point of the shape (surface or inside) nearest a world point.
    glm::vec3 closestPoint(const glm::vec3& worldPoint) const;
    // Where a ray enters this collider alone, within maxDistance metres. A ray that starts
    // inside the shape does not hit it.
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance) const;

    void onEnable() override;
    void onDisable() override;

    // Engine side, for the physics world. Sizes are in world metres for the object's scale; the
    // local frame has its origin at the shape's centre and the object's rotation.
    virtual std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) const = 0;
    virtual float volume(const glm::vec3& scale) const = 0;
    virtual glm::vec3 closestLocalPoint(const glm::vec3& local, const glm::vec3& scale) const = 0;
    struct LocalHit {
        float distance;
        glm::vec3 normal;
    };
    // Entry of a ray with unit direction, in the local frame; none from inside the shape.
    virtual std::optional<LocalHit> raycastLocal(const glm::vec3& origin,
                                                 const glm::vec3& direction,
                                                 const glm::vec3& scale) const = 0;

protected:
    // The smallest half extent or radius a shape gets, in metres, so that a collider scaled to
    // nothing still gives Bullet a usable shape.
    static constexpr float kMinShapeSize = 0.0005f;

    static void describeCommon(FieldTable<Collider>& t);
    // Subclasses call this when their dimensions change.
    void shapeChanged();

private:
    friend class PhysicsWorld;
    friend class PhysicsActor;
    friend class ContactReporter;

    glm::vec3 center_{0.0f};
    bool trigger_ = false;
    PhysicsMaterial material_;

    PhysicsMaterial* shared_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    PhysicsActor* actor_ = nullptr;
    // A trigger or static actor kept out of the world while the collider is away, for its return.
    PhysicsActor* parked_ = nullptr;
    // Counts changes of shape, centre, trigger flag and material, so a kept shape is known stale.
    std::uint64_t shapeRevision_ = 0;
    std::uint64_t serial_ = 0;
    bool wanted_ = false;
    bool queued_ = false;
    bool reshape_ = false;
};

} // namespace platform
