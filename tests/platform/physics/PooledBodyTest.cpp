// Pooled copies keep their physics actors while away; these check that a copy coming back behaves
// exactly as one handed out for the first time, and that what changed while it was away counts.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsTestSupport.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/AssetLibrary.h"

namespace {

using platform::Object;
using platform::RigidBody;
using tapstop::test::kGround;

// A box car with a tap capsule and a front sensor, both triggers, as the game's vehicles have.
constexpr const char* kCar = R"({"name": "Car", "components": [{"type": "RigidBody", "mass": 4,
    "drag": 0.2, "angularDrag": 0.5}, {"type": "BoxCollider", "center": [0, 0.7, 0],
    "size": [1.9, 1.4, 4]}, {"type": "ContactLog"}],
    "children": [{"name": "Tap", "components": [{"type": "CapsuleCollider", "isTrigger": true,
        "radius": 2, "height": 6, "direction": "Z"}]},
      {"name": "Sensor", "components": [{"type": "BoxCollider", "isTrigger": true,
        "center": [0, 0, 3.5], "size": [1.4, 1, 3]}, {"type": "ContactLog"}]}]})";

// The ground, a wall across the road and a gate trigger before it.
constexpr const char* kRoad = R"(, {"name": "Wall", "transform": {"position": [0, 1, 30]},
    "components": [{"type": "BoxCollider", "size": [10, 2, 1]}]},
    {"name": "Gate", "transform": {"position": [0, 1, 15]},
    "components": [{"type": "BoxCollider", "isTrigger": true, "size": [10, 2, 1]}]})";

class PooledBodyTest : public tapstop::test::PhysicsTest {
protected:
    PooledBodyTest() {
        world.engine->assets().addPrefab("Car", nlohmann::json::parse(kCar));
        load(std::string(kGround) + kRoad);
        pool = std::make_unique<platform::ObjectPool>(
            *world.engine, world.engine->assets().prefab("Car"), "Cars", 2);
    }
    // A first trip of the first copy, which then goes back to the pool.
    void firstTrip() {
        Object* car = pool->spawn({3, 0.01f, 0}, glm::quat(1, 0, 0, 0));
        driveAndLog(*car, 40);
        car->setActive(false);
        steps(1);
    }
    // Drives a copy from the start line into the wall; its poses and reports, step by step.
    std::vector<std::string> trip(Object& car) {
        car.transform().setParent(&pool->holder().transform(), false);
        car.transform().setPositionAndRotation({0, 0.01f, 0}, glm::quat(1, 0, 0, 0));
        car.setActive(true);
        // Copies keep their velocities while away; this trip starts from rest.
        car.getComponent<RigidBody>()->setVelocity({0, 0, 0});
        car.getComponent<RigidBody>()->setAngularVelocity({0, 0, 0});
        logOf(car).lines.clear();
        logOf(*car.findChild("Sensor")).lines.clear();
        return driveAndLog(car, 150);
    }
    std::vector<std::string> driveAndLog(Object& car, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            car.getComponent<RigidBody>()->addForce({0.3f, 0, 60});
            steps(1);
            const glm::vec3 p = car.transform().position();
            const glm::quat q = car.transform().rotation();
            char line[160];
            std::snprintf(line, sizeof line, "%a %a %a %a %a %a %a", p.x, p.y, p.z, q.w, q.x, q.y,
                          q.z);
            out.push_back(line);
        }
        for (const std::string& l : logOf(car).lines)
            out.push_back(l);
        for (const std::string& l : logOf(*car.findChild("Sensor")).lines)
            out.push_back("/Sensor" + l);
        return out;
    }
    static tapstop::test::ContactLog& logOf(Object& o) {
        return *o.getComponent<tapstop::test::ContactLog>();
    }

    std::unique_ptr<platform::ObjectPool> pool;
};

TEST_F(PooledBodyTest, AReturningCopyRunsBitForBitAsAFirstTimeCopy) {
    // Both runs see the same world history; only which copy comes back differs.
    firstTrip();
    const std::vector<std::string> returned = trip(*pool->copies()[0]);

    load(std::string(kGround) + kRoad);
    pool = std::make_unique<platform::ObjectPool>(*world.engine,
                                                  world.engine->assets().prefab("Car"), "Cars", 2);
    firstTrip();
    const std::vector<std::string> fresh = trip(*pool->copies()[1]);

    ASSERT_EQ(returned.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i)
        ASSERT_EQ(returned[i], fresh[i]) << "step or report " << i;
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), "hit Wall"), fresh.end());
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), "/Sensorenter Wall"), fresh.end());
}

TEST_F(PooledBodyTest, ShapesChangedWhileAwayComeBackAtTheirNewSize) {
    Object* car = pool->spawn({0, 0.01f, 0}, glm::quat(1, 0, 0, 0));
    steps(50);
    EXPECT_NEAR(car->transform().position().y, 0.0f, 0.02f);
    car->setActive(false);
    // The body's box now reaches 1 m lower, the tap capsule 1 m further out.
    car->getComponent<platform::BoxCollider>()->setSize({1.9f, 3.4f, 4});
    car->findChild("Tap")->getComponent<platform::CapsuleCollider>()->setRadius(3);
    steps(1);
    ASSERT_EQ(pool->spawn({0, 2, 0}, glm::quat(1, 0, 0, 0)), car);
    steps(100);
    EXPECT_NEAR(car->transform().position().y, 1.0f, 0.02f) << "the body rests on its new box";
    const auto tap = physics().raycast({{2.5f, 10, 0}, {0, -1, 0}}, 100.0f);
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->collider->object().name(), "Tap");
    const auto hits = physics().overlapBox({2.7f, 1.0f, 0}, glm::vec3(0.1f));
    EXPECT_NE(std::find_if(hits.begin(), hits.end(),
                           [](const platform::Collider* c) { return c->object().name() == "Tap"; }),
              hits.end())
        << "the tap capsule's Bullet shape has its new radius";
}

} // namespace
