#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "vehicles/Ambulance.h"
#include "vehicles/AvoidCrashFront.h"
#include "vehicles/BrakeLights.h"
#include "vehicles/Car.h"
#include "vehicles/StopAndStart.h"
#include "vehicles/Taxi.h"
#include "vehicles/VehicleWorld.h"

namespace {

using tapstop::test::json;
using tapstop::test::lane;
using tapstop::test::VehicleWorld;

class VehicleTemplatesTest : public ::testing::TestWithParam<const char*> {};

// The shipped templates load into a pool and come to life without a single error line, carry
// the parts the vehicle relies on, answer a tap (unless they are emergency vehicles) and drive a
// lane to its end.
TEST_P(VehicleTemplatesTest, LoadsIntoAPoolAndDrivesALane) {
    const std::string name = GetParam();
    VehicleWorld world;
    json scene = tapstop::test::vehicleScene({{"Night", true}});
    scene["objects"][0]["transform"] = {{"position", {0, 30, 20}}, {"rotation", {90, 0, 0}}};
    world.loadJson(scene);
    world.step();
    world.log.clear();

    platform::ObjectPool pool(*world.engine, world.engine->assets().prefab(name), name, 2);
    platform::Object* copy = pool.spawn({-30, 0, 20}, platform::angleAxis(90, {0, 1, 0}));
    ASSERT_NE(copy, nullptr);
    auto* vehicle = copy->getComponent<Vehicle::Engine>();
    ASSERT_NE(vehicle, nullptr);
    vehicle->SetPosition(lane({-30, 0, 20}, {30, 0, 20}, 0.5f));
    EXPECT_EQ(name == "Car", dynamic_cast<Vehicle::Car*>(vehicle) != nullptr);
    EXPECT_EQ(name == "Taxi", dynamic_cast<Vehicle::Taxi*>(vehicle) != nullptr);
    const bool emergency = name == "Ambulance" || name == "Police";
    auto* ambulance = dynamic_cast<Vehicle::Ambulance*>(vehicle);
    EXPECT_EQ(emergency, ambulance != nullptr);
    EXPECT_EQ(emergency, vehicle->unstoppable);
    if (ambulance) {
        ASSERT_NE(ambulance->Light1, nullptr);
        ASSERT_NE(ambulance->Light2, nullptr);
        const glm::vec4 red = ambulance->Light1->getComponent<platform::MeshRenderer>()->emissive;
        const glm::vec4 blue = ambulance->Light2->getComponent<platform::MeshRenderer>()->emissive;
        EXPECT_GT(red.x, red.z) << "Light_1 glows red";
        EXPECT_GT(blue.z, blue.x) << "Light_2 glows blue";
        EXPECT_NE(ambulance->Light1->activeSelf(), ambulance->Light2->activeSelf());
    }
    // The front sensor: a trigger ahead of the nose, off in a level without CarAvoidFrontCrash.
    auto* sensor = copy->getComponentInChildren<AvoidCrashFront>(true);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->engine, vehicle);
    EXPECT_FALSE(sensor->object().activeSelf());
    auto* reach = sensor->object().getComponent<platform::BoxCollider>();
    ASSERT_NE(reach, nullptr);
    EXPECT_TRUE(reach->isTrigger());
    EXPECT_GT(reach->center().z - reach->size().z / 2,
              copy->getComponent<platform::BoxCollider>()->size().z / 2 - 0.01f);
    EXPECT_NE(sensor->object().tag(), "Vehicle");
    EXPECT_EQ(copy->tag(), "Vehicle");
    EXPECT_EQ(copy->layer(), 9);
    EXPECT_NE(copy->getComponent<platform::RigidBody>(), nullptr);
    EXPECT_NE(copy->getComponent<platform::BoxCollider>(), nullptr);
    EXPECT_NE(vehicle->mr, nullptr);
    ASSERT_NE(vehicle->smokeEffect, nullptr);
    EXPECT_NE(vehicle->smokeEffect->getComponent<platform::ParticleSystem>(), nullptr);
    EXPECT_FALSE(vehicle->smokeEffect->activeSelf());
    ASSERT_NE(vehicle->Light, nullptr);
    EXPECT_TRUE(vehicle->Light->activeSelf()) << "a night level";
    auto* lamp = vehicle->Light->getComponentInChildren<platform::MeshRenderer>();
    ASSERT_NE(lamp, nullptr);
    EXPECT_GT(lamp->emissive.x, 0.0f) << "headlights glow";

    // Brake lights: the last child, so a tap or a sensor's restart shows in its own frame; lamps
    // at the rear that stand out of the body's top, seen from above, and a wash that starts hidden.
    auto* brake = copy->getComponentInChildren<BrakeLights>();
    ASSERT_NE(brake, nullptr);
    EXPECT_EQ(brake->engine, vehicle);
    EXPECT_EQ(&brake->object().transform(), copy->transform().children().back());
    ASSERT_NE(brake->glow, nullptr);
    EXPECT_FALSE(brake->glow->getComponent<platform::MeshRenderer>()->drawn());
    EXPECT_FALSE(brake->lit());
    const glm::vec3 body = vehicle->mr->size;
    for (const char* side : {"LampL", "LampR"}) {
        platform::Object* brakeLamp = brake->object().findChild(side);
        ASSERT_NE(brakeLamp, nullptr) << side;
        const glm::vec3 at =
            copy->transform().inverseTransformPoint(brakeLamp->transform().position());
        EXPECT_LT(at.z, -body.z / 2 + 0.5f) << side << " at the rear";
        EXPECT_GT(at.y + brakeLamp->getComponent<platform::MeshRenderer>()->size.y / 2,
                  vehicle->mr->offset.y + body.y / 2)
            << side << " above the body's top";
    }

    auto* tap = copy->getComponentInChildren<StopAndStart>();
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(tap->engine, vehicle);
    ASSERT_NE(tap->CapsuleColliderClick, nullptr);
    EXPECT_TRUE(tap->CapsuleColliderClick->isTrigger());
    EXPECT_EQ(tap->object().layer(), 5);

    // A tap on the screen centre, straight above the lane's middle, once the vehicle is there.
    float lowest = 0.0f;
    ASSERT_TRUE(world.stepUntil([&] {
        lowest = std::min(lowest, copy->transform().position().y);
        return copy->transform().position().x > 0.5f;
    }));
    EXPECT_EQ(world.gc().score, 100);
    EXPECT_GT(lowest, -0.05f) << "it drives on the ground, not through it";
    world.engine->input().pressFinger(0, {640, 360});
    world.step();
    EXPECT_EQ(vehicle->status, emergency ? VehicleStatus::Running : VehicleStatus::Stop);
    EXPECT_EQ(brake->lit(), !emergency) << "lit in the frame of the tap";
    world.engine->input().releaseFinger(0, {640, 360});
    world.step(3);
    // A front sensor stops an emergency vehicle too; it then shows its brake lights like any other.
    if (emergency)
        vehicle->Stop();
    world.step();
    EXPECT_TRUE(brake->lit());
    EXPECT_TRUE(brake->glow->getComponent<platform::MeshRenderer>()->drawn());
    vehicle->StartOrStop();
    world.step();
    EXPECT_EQ(vehicle->status, VehicleStatus::Running);
    EXPECT_FALSE(brake->lit());
    ASSERT_TRUE(world.stepUntil([&] { return !copy->activeInHierarchy(); }));
    std::string errors;
    for (const platform::LogLine& line : world.log.lines())
        if (line.level == platform::LogLevel::Error)
            errors += line.text + "\n";
    EXPECT_EQ(errors, "");
}

INSTANTIATE_TEST_SUITE_P(Shipped, VehicleTemplatesTest,
                         ::testing::Values("Car", "Taxi", "Ambulance", "Police"));

} // namespace
