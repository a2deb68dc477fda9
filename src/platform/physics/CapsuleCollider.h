#pragma once

#include <array>
#include <utility>

#include "platform/physics/Collider.h"

namespace platform {

enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };

template <> struct EnumNames<CapsuleDirection> {
    static constexpr std::array<std::pair<const char*, CapsuleDirection>, 3> entries{{
        {"X", CapsuleDirection::X},
        {"Y", CapsuleDirection::Y},
        {"Z", CapsuleDirection::Z},
    }};
};

// A capsule along one local axis: `height` is the whole length, end caps included (a height
// below twice the radius gives a ball). In data, direction is 0, 1, 2 or "X", "Y", "Z".
class CapsuleCollider : public Collider {
public:
    static void describe(FieldTable<CapsuleCollider>& t);

    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    CapsuleDirection direction() const { return direction_; }
    void setDirection(CapsuleDirection direction);

    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) const override;
    float volume(const glm::vec3& scale) const override;
    glm::vec3 closestLocalPoint(const glm::vec3& local, const glm::vec3& scale) const override;
    std::optional<LocalHit> raycastLocal(const glm::vec3& origin, const glm::vec3& direction,
                                         const glm::vec3& scale) const override;

private:
    // Radius and half the length of the straight part, in world metres.
    std::pair<float, float> dimensions(const glm::vec3& scale) const;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    CapsuleDirection direction_ = CapsuleDirection::Y;
};

} // namespace platform
