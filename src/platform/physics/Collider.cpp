/*
 * Holds what the collider shapes share: change tracking towards the physics world, and queries
 * that move between world space and the shape's local frame. That frame undoes position and
 * rotation but not scale, so local distances are already world metres and the subclasses get the
 * scale separately.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

void Collider::describeCommon(FieldTable<Collider>& t) {
    t.field("center", &Collider::center_)
        .field("isTrigger", &Collider::trigger_)
        .field("material", &Collider::material_);
}

void Collider::setCenter(const glm::vec3& center) {
    center_ = center;
    shapeChanged();
}

void Collider::setTrigger(bool trigger) {
    if (trigger_ == trigger)
        return;
    trigger_ = trigger;
    shapeChanged();
}

void Collider::setMaterial(const PhysicsMaterial& material) {
    material_ = material;
    // material() prefers the shared material, so without this reset the old one would stay in
    // effect.
    shared_ = nullptr;
    shapeChanged();
}

// Before the first onEnable there is no world to tell, so the flag and the revision alone record
// the change.
void Collider::shapeChanged() {
    reshape_ = true;
    ++shapeRevision_;
    if (world_)
        world_->colliderChanged(*this);
}

RigidBody* Collider::attachedRigidBody() const {
    return actor_ ? actor_->body : nullptr;
}

glm::vec3 Collider::worldCenter() const {
    return transform().transformPoint(center_);
}

glm::vec3 Collider::closestPoint(const glm::vec3& worldPoint) const {
    const glm::vec3 c = worldCenter();
    const glm::quat r = transform().rotation();
    const glm::vec3 local = glm::inverse(r) * (worldPoint - c);
    return c + r * closestLocalPoint(local, transform().lossyScale());
}

std::optional<RaycastHit> Collider::raycast(const Ray& ray, float maxDistance) const {
    const float length = glm::length(ray.direction);
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(length > 0.0f))
        return std::nullopt;
    // With a unit direction, maxDistance means metres whatever the length of ray.direction: (0, 0,
    // 2) reaches no further than (0, 0, 1).
    const glm::vec3 dir = ray.direction / length;
    const glm::vec3 c = worldCenter();
    const glm::quat r = transform().rotation();
    const glm::quat toLocal = glm::inverse(r);
    const auto local =
        raycastLocal(toLocal * (ray.origin - c), toLocal * dir, transform().lossyScale());
    if (!local || local->distance > maxDistance)
        return std::nullopt;
    RaycastHit hit;
    hit.collider = const_cast<Collider*>(this);
    hit.rigidBody = attachedRigidBody();
    hit.distance = local->distance;
    hit.point = ray.origin + dir * local->distance;
    hit.normal = glm::normalize(r * local->normal);
    return hit;
}

void Collider::onEnable() {
    world_ = &engine().physics();
    // Set before the call, which passes nothing but the collider, so the world can read the new
    // state from it.
    wanted_ = true;
    world_->colliderChanged(*this);
}

void Collider::onDisable() {
    wanted_ = false;
    if (world_)
        world_->colliderChanged(*this);
}

} // namespace platform
