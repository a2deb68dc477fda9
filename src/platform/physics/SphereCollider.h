/*
 * Declares a collider that stores just an unscaled radius and takes the object's scale as an
 * argument in each geometric query.
 */
#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A ball of `radius`, scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    static void describe(FieldTable<SphereCollider>& t);

    float radius() const { return radius_; }
    void setRadius(float radius);

    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) const override;
    float volume(const glm::vec3& scale) const override;
    glm::vec3 closestLocalPoint(const glm::vec3& local, const glm::vec3& scale) const override;
    std::optional<LocalHit> raycastLocal(const glm::vec3& origin, const glm::vec3& direction,
                                         const glm::vec3& scale) const override;

private:
    // Uses absolute scale values, so mirrored objects keep a positive size; the overrides should
    // get their radius here to stay consistent.
    float scaledRadius(const glm::vec3& scale) const;
    float radius_ = 0.5f;
};

} // namespace platform
