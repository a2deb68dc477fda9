#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/FieldCodec.h"
#include "support/TestWorld.h"

namespace tapstop::test {

// Writes every contact and trigger report its object receives, naming the other collider's
// object: "hit Ground", "enter Gate", "exit Gate".
class ContactLog : public platform::Component {
public:
    static void describe(platform::FieldTable<ContactLog>&) {}
    void onCollisionEnter(const platform::Collision& c) override {
        lines.push_back("hit " + c.collider->object().name());
        collisions.push_back(c);
    }
    void onTriggerEnter(platform::Collider& c) override {
        lines.push_back("enter " + c.object().name());
    }
    void onTriggerExit(platform::Collider& c) override {
        lines.push_back("exit " + c.object().name());
    }
    std::vector<std::string> lines;
    std::vector<platform::Collision> collisions;
};

// Pushes its object's body with a force each physics step, applied `offset` from the centre of
// mass (world axes).
class Pusher : public platform::Component {
public:
    glm::vec3 force{0.0f};
    glm::vec3 offset{0.0f};
    static void describe(platform::FieldTable<Pusher>& t) {
        t.field("force", &Pusher::force).field("offset", &Pusher::offset);
    }
    void onPhysicsStep() override {
        auto* rb = object().getComponent<platform::RigidBody>();
        rb->addForceAtPosition(force, rb->worldCenterOfMass() + offset);
    }
};

// A test world that knows the recording behaviours, stepping one physics step per frame.
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        world.registry().add<ContactLog>("ContactLog");
        world.registry().add<Pusher>("Pusher");
    }
    void load(const std::string& objects) { world.load("{\"objects\": [" + objects + "]}"); }
    // Runs `count` physics steps of 0.02 s.
    void steps(int count) { world.step(count, platform::Time::kFixedStep); }
    platform::PhysicsWorld& physics() { return world.engine->physics(); }
    platform::Object& object(const std::string& path) {
        platform::Object* o = world.path(path);
        if (!o)
            throw std::runtime_error("no object " + path);
        return *o;
    }
    platform::RigidBody& body(const std::string& path) {
        return *object(path).getComponent<platform::RigidBody>();
    }
    std::vector<std::string>& log(const std::string& path) {
        return object(path).getComponent<ContactLog>()->lines;
    }

    TestWorld world;
};

// A static floor whose top is at y = 0.
inline const char* kGround = R"({"name": "Ground", "transform": {"position": [0, -0.5, 0]},
    "components": [{"type": "BoxCollider", "size": [100, 1, 100]}, {"type": "ContactLog"}]})";

} // namespace tapstop::test
