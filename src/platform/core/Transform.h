#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

class Object;

// Position, rotation and scale of an object relative to its parent, and the hierarchy.
// World axes: +X right, +Y up, +Z forward (left-handed, as in the scene data); a yaw of 0
// faces +Z and 90 faces +X. Euler angles are degrees, applied Z, then X, then Y.
class Transform {
public:
    explicit Transform(Object& owner) : object_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object& object() const { return *object_; }

    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p);
    void setLocalRotation(const glm::quat& q);
    void setLocalScale(const glm::vec3& s);
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    // Inline for a root, the common case physics reads every step.
    glm::vec3 position() const { return parent_ ? worldPosition() : localPosition_; }
    glm::quat rotation() const { return parent_ ? worldRotation() : localRotation_; }
    glm::vec3 lossyScale() const { return parent_ ? worldScale() : localScale_; }
    void setPosition(const glm::vec3& world);
    void setRotation(const glm::quat& world);
    void setPositionAndRotation(const glm::vec3& world, const glm::quat& rotation);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);
    // Heading about the vertical axis in degrees, 0 to 360: 0 faces +Z, 90 faces +X.
    float yaw() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    // Turns so that forward points at the target, with the given world up.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    void translate(const glm::vec3& worldOffset) { setPosition(position() + worldOffset); }

    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const { return rotation() * local; }

    Transform* parent() const { return parent_; }
    // Re-parents, keeping the world pose unless worldPositionStays is false. nullptr makes a root.
    void setParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const { return children_.at(static_cast<std::size_t>(index)); }
    // A direct child by exact name, or a path of names separated by '/'. nullptr if absent.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& other) const;
    int siblingIndex() const;

    // Grows whenever this transform or any parent moves; lets physics notice teleports.
    std::uint64_t version() const { return parent_ ? versionWithParents() : version_; }

private:
    friend class Object;
    friend class Scene;
    void touch();
    glm::vec3 worldPosition() const;
    glm::quat worldRotation() const;
    glm::vec3 worldScale() const;
    std::uint64_t versionWithParents() const;

    // What physics reads and writes of a moving body every step comes first, together.
    Transform* parent_ = nullptr;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    std::uint64_t version_ = 0;
    Object* object_;
    std::vector<Transform*> children_;
};

// Euler degrees (Z, then X, then Y) to a rotation and back.
glm::quat eulerToQuat(const glm::vec3& degrees);
glm::vec3 quatToEuler(const glm::quat& q);
// Rotation by an angle in degrees about a world axis.
glm::quat angleAxis(float degrees, const glm::vec3& axis);
// Rotation that faces a direction with the given up.
glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));

} // namespace platform
