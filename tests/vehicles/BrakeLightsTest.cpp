#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "vehicles/BrakeLights.h"
#include "vehicles/VehicleWorld.h"

namespace {

using tapstop::test::json;
using tapstop::test::lane;
using tapstop::test::VehicleWorld;

const glm::vec4 kDarkColor{0.3f, 0.04f, 0.04f, 1.0f};
const glm::vec4 kDarkEmissive{0.05f, 0.0f, 0.0f, 1.0f};

// What a renderer would draw of a vehicle's brake lights: "lit" when both lamps take the lit
// colour and the wash behind shows, "dark" when both lamps are as the template made them and the
// wash is hidden, "mixed" for anything else.
std::string looks(const Vehicle::Engine& v) {
    platform::Object* lights = v.object().findChild("BrakeLights");
    if (!lights)
        return "no lights";
    const auto* b = lights->getComponent<BrakeLights>();
    const auto* left = lights->findChild("LampL")->getComponent<platform::MeshRenderer>();
    const auto* right = lights->findChild("LampR")->getComponent<platform::MeshRenderer>();
    const auto* glow = lights->findChild("Glow")->getComponent<platform::MeshRenderer>();
    auto lampLit = [&](const platform::MeshRenderer* r) {
        return r->color == b->litColor && r->emissive == b->litEmissive;
    };
    auto lampDark = [&](const platform::MeshRenderer* r) {
        return r->color == kDarkColor && r->emissive == kDarkEmissive;
    };
    if (lampLit(left) && lampLit(right) && glow->drawn())
        return "lit";
    if (lampDark(left) && lampDark(right) && !glow->drawn())
        return "dark";
    return "mixed";
}

class BrakeLightsTest : public ::testing::Test {
protected:
    // A vehicle whose brake lights sit after its tap capsule and front sensor, as in the game's
    // templates.
    VehicleWorld world{tapstop::test::withBrakeLights(
        tapstop::test::withFrontSensor(tapstop::test::smallVehicle(), 1.0f, 2.0f))};
};

// Looking straight down on the origin: the screen centre sees the tap capsule of a vehicle there.
TEST_F(BrakeLightsTest, ATapLightsThemInTheSameFrameAndTheReleaseDarkensThem) {
    json scene = tapstop::test::vehicleScene();
    scene["objects"][0]["transform"] = {{"position", {0, 30, 0}}, {"rotation", {90, 0, 0}}};
    world.loadScene(scene);
    // Paused, so the vehicle stands under the camera while taps still reach it.
    world.gc().pause = true;
    Vehicle::Engine& car = world.spawn(lane({0, 0, 0}, {40, 0, 0}));
    world.step();
    EXPECT_EQ(looks(car), "dark");

    platform::Input& input = world.engine->input();
    for (const char* expected : {"lit", "dark", "lit"}) {
        input.pressFinger(0, {640, 360});
        world.step();
        EXPECT_EQ(looks(car), expected) << vehicleStatusName(car.status);
        input.releaseFinger(0, {640, 360});
        world.step(3);
        EXPECT_EQ(looks(car), expected) << "held between taps";
    }
    EXPECT_EQ(car.status, VehicleStatus::Stop);
}

TEST_F(BrakeLightsTest, AFrontSensorStopLightsThemAndItsRestartDarkensThem) {
    world.loadLevel({{"CarAvoidFrontCrash", true}});
    Vehicle::Engine& leader = world.spawn(lane({0, 0, 12}, {0, 0, 500}));
    leader.object().findChild("FrontSensor")->setActive(false);
    leader.StartOrStop();
    Vehicle::Engine& car = world.spawn(lane({0, 0, 0}, {0, 0, 500}));
    ASSERT_TRUE(world.stepUntil([&] { return car.status == VehicleStatus::Stop; }, 90));
    EXPECT_EQ(looks(car), "lit") << "in the frame of the stop";
    EXPECT_EQ(looks(leader), "lit");
    ASSERT_TRUE(world.stepUntil([&] { return car.status == VehicleStatus::Running; }, 120));
    EXPECT_EQ(looks(car), "dark") << "in the frame of the restart";
    EXPECT_EQ(looks(leader), "lit");
}

// A copy that left its pool while its lights were lit starts its next trip dark, before any
// frame has run.
TEST_F(BrakeLightsTest, ACopyHandedOutAgainStartsDark) {
    world.loadLevel({}, 1);
    Vehicle::Engine& first = world.spawn(lane({0, 0, 0}, {0, 0, 500}));
    first.StartOrStop();
    world.step();
    ASSERT_EQ(looks(first), "lit");
    first.object().setActive(false);

    Vehicle::Engine& again = world.spawn(lane({10, 0, 0}, {10, 0, 500}));
    ASSERT_EQ(&again, &first) << "the pool's only copy";
    EXPECT_EQ(looks(again), "dark");
    world.step(5);
    EXPECT_EQ(looks(again), "dark");
}

// A wreck is no longer waiting: its lights go dark while its smoke shows.
TEST_F(BrakeLightsTest, AStoppedVehicleThatIsHitGoesDarkAndSmokes) {
    world.loadLevel();
    Vehicle::Engine& waiting = world.spawn(lane({0, 0, 20}, {0, 0, 500}));
    waiting.StartOrStop();
    Vehicle::Engine& car = world.spawn(lane({0, 0, 0}, {0, 0, 500}));
    world.step();
    ASSERT_EQ(looks(waiting), "lit");
    ASSERT_TRUE(world.stepUntil([&] { return waiting.status == VehicleStatus::Crash; }, 120));
    EXPECT_EQ(looks(waiting), "dark");
    EXPECT_EQ(looks(car), "dark");
    EXPECT_TRUE(waiting.smokeEffect->activeSelf());
    EXPECT_TRUE(car.smokeEffect->activeSelf());
}

TEST_F(BrakeLightsTest, LightsWithoutAParentVehicleSaySoAndLightsOnAnotherObjectStayDark) {
    json scene = tapstop::test::vehicleScene();
    scene["objects"].push_back(
        json::parse(R"({"name": "Loose", "components": [{"type": "BrakeLights"}]})"));
    scene["objects"].push_back(json::parse(R"({"name": "Lamp post", "children": [
        {"name": "Lights", "components": [{"type": "BrakeLights"}], "children": [
            {"name": "Lamp", "components": [{"type": "MeshRenderer", "color": [0.3, 0, 0, 1]}]}
        ]}
    ]})"));
    world.loadScene(scene);
    world.step(3);
    EXPECT_TRUE(world.log.contains(platform::LogLevel::Error, "Parent object not found"));
    const auto* lamp = world.path("Lamp post/Lights/Lamp")->getComponent<platform::MeshRenderer>();
    EXPECT_EQ(lamp->color, glm::vec4(0.3f, 0.0f, 0.0f, 1.0f));
}

} // namespace
