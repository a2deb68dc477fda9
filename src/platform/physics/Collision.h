#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace platform {

class Collider;
class Object;
class RigidBody;

// One point where two colliders touch. The normal points from the other collider towards the
// receiving object; separation is negative while they overlap (metres).
struct ContactPoint {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A contact that began in the last physics step, as seen by one side. `collider` is the other
// side's collider at the first contact point, `object` the other side's body object (or the
// collider's own object when it has no body), `relativeVelocity` the other side's velocity minus
// this side's, taken before the step (metres per second).
struct Collision {
    Collider* collider = nullptr;
    Object* object = nullptr;
    RigidBody* rigidBody = nullptr;
    std::vector<ContactPoint> contacts;
    glm::vec3 relativeVelocity{0.0f};
};

} // namespace platform
