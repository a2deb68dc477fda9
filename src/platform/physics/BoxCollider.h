#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A box of `size` (full edge lengths in the object's local axes, times its scale).
class BoxCollider : public Collider {
public:
    static void describe(FieldTable<BoxCollider>& t);

    const glm::vec3& size() const { return size_; }
    void setSize(const glm::vec3& size);

    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) const override;
    float volume(const glm::vec3& scale) const override;
    glm::vec3 closestLocalPoint(const glm::vec3& local, const glm::vec3& scale) const override;
    std::optional<LocalHit> raycastLocal(const glm::vec3& origin, const glm::vec3& direction,
                                         const glm::vec3& scale) const override;

private:
    glm::vec3 halfExtents(const glm::vec3& scale) const;
    glm::vec3 size_{1.0f};
};

} // namespace platform
