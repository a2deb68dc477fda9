#pragma once

namespace platform {

class Engine;
class Object;

// The scene's physics on Bullet. Stepped by the engine once per fixed step.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step of dt seconds, then contact and trigger reports.
    void step(float dt);
    // Called when an object is freed, so nothing refers to it afterwards.
    void forgetObject(Object& object);

private:
    Engine& engine_;
};

} // namespace platform
