#include "platform/physics/PhysicsWorld.h"

namespace platform {

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::step(float) {}
void PhysicsWorld::forgetObject(Object&) {}

} // namespace platform
