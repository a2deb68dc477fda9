#pragma once

namespace platform {

class ComponentRegistry;

// Registers RigidBody, BoxCollider, SphereCollider and CapsuleCollider.
void registerPhysicsComponents(ComponentRegistry& registry);

} // namespace platform
