#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/PhysicsMaterial.h"

namespace platform {

class Collider;
class PhysicsActor;

// The world's shared materials by name. They live as long as the world, across scenes, and are
// changed in place; takeChanges() tells when their Bullet objects must take new values.
class MaterialTable {
public:
    // The shared material named by `starting`, made from its values if no collider named it
    // yet, as the first collider to name it would.
    PhysicsMaterial& material(const PhysicsMaterial& starting);
    // True when any material's values differ from those its Bullet objects last took; they
    // count as taken from then on.
    bool takeChanges();

private:
    // A shared material, with the values its Bullet objects last took.
    struct SharedMaterial {
        std::unique_ptr<PhysicsMaterial> values;
        float takenFriction = 0.0f;
        float takenBounciness = 0.0f;
    };
    std::map<std::string, SharedMaterial> materials_;
};

// Touching colliders use the average of their materials. Bullet's combine hooks are
// process-wide; every world installs the same ones, once.
void installMaterialCombine();
// Gives an actor's Bullet object the values of the material its colliders share.
void takeMaterial(PhysicsActor& a);
// The one material of all the colliders, or nullptr when they differ.
const PhysicsMaterial* sharedMaterial(const std::vector<Collider*>& colliders);

} // namespace platform
