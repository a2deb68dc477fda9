#pragma once

#include <glm/glm.hpp>

namespace platform {

class Collider;
class RigidBody;

// Where a ray met a collider (solid or trigger). Distance is along the ray from its origin.
struct RaycastHit {
    Collider* collider = nullptr;
    RigidBody* rigidBody = nullptr; // the collider's body, or nullptr for a static collider
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

} // namespace platform
