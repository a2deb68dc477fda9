/*
 * Checks how touches on the screen stop and restart vehicles. Two vehicles stand one behind the
 * other in the camera's line of sight with the game paused, and fingers are pressed, moved and
 * released through the engine's input, with frames stepped in between. Outcomes are read from
 * vehicle status, the number of brake sounds and the logged statuses. The sound count matters
 * because a stop plays it and a restart does not, which tells two toggles from none.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectTransform.h"
#include "vehicles/StopAndStart.h"
#include "vehicles/VehicleWorld.h"

namespace {

using tapstop::test::EventLog;
using tapstop::test::json;
using tapstop::test::lane;
using tapstop::test::statusesOf;
using tapstop::test::VehicleWorld;

// Looking along +Z at the height of the tap capsules, so the screen centre sees the nearer
// vehicle's capsule in front of the farther one's.
const glm::vec2 kCentre{640, 360};

class StopAndStartTest : public ::testing::Test {
protected:
    // Both lanes run along X while the camera looks along Z, so the vehicles at z = 0 and z = 10
    // line up behind the screen centre. Subclasses get this state before their test body runs.
    void SetUp() override {
        json scene = tapstop::test::vehicleScene();
        scene["objects"][0]["transform"] = {{"position", {0, 0.6, -30}}};
        world.loadScene(scene);
        // Paused, so the vehicles stand where they were put while taps still reach them.
        world.gc().pause = true;
        near = &world.spawn(lane({0, 0, 0}, {40, 0, 0}));
        far = &world.spawn(lane({0, 0, 10}, {40, 0, 10}));
        world.step();
    }
    // Press and release get a frame of their own, so the touch has ended before the next tap
    // begins with the same finger.
    void tap(glm::vec2 at = kCentre) {
        world.engine->input().pressFinger(0, at);
        world.step();
        world.engine->input().releaseFinger(0, at);
        world.step();
    }

    VehicleWorld world;
    EventLog events{*world.engine};
    // Set in SetUp, once the scene is loaded, and not owned here.
    Vehicle::Engine* near = nullptr;
    Vehicle::Engine* far = nullptr;
};

TEST_F(StopAndStartTest, ATapTogglesOnlyTheNearestTapCapsule) {
    tap();
    EXPECT_EQ(near->status, VehicleStatus::Stop);
    EXPECT_EQ(far->status, VehicleStatus::Running);
    tap();
    EXPECT_EQ(near->status, VehicleStatus::Running);
    EXPECT_EQ(far->status, VehicleStatus::Running);
    tap({100, 600});
    EXPECT_EQ(near->status, VehicleStatus::Running) << "a tap on empty road does nothing";
    EXPECT_EQ(world.played("brake"), 1);
    // The starting Running is logged too, so two taps give three entries; the tap beside the
    // vehicles adds none.
    EXPECT_EQ(statusesOf(events, near->object()),
              (std::vector<std::string>{"Running", "Stop", "Running"}));
}

TEST_F(StopAndStartTest, OnlyTheFirstFrameOfATouchCounts) {
    platform::Input& input = world.engine->input();
    input.pressFinger(0, kCentre);
    world.step(5);
    EXPECT_EQ(near->status, VehicleStatus::Stop) << "held down: toggled once";
    input.releaseFinger(0, kCentre);
    world.step();

    // A second finger begins beside the vehicles and slides onto the capsule. Toggling in the
    // three frames it rests there would leave the vehicle Running.
    input.pressFinger(1, {100, 600});
    world.step();
    input.moveFinger(1, kCentre);
    world.step(3);
    input.releaseFinger(1, kCentre);
    world.step();
    EXPECT_EQ(near->status, VehicleStatus::Stop) << "a finger sliding on does nothing";
}

TEST_F(StopAndStartTest, TwoTouchesBeginningTogetherToggleTwice) {
    platform::Input& input = world.engine->input();
    input.pressFinger(0, kCentre);
    // Pressed before the same step as the first finger, so both touches begin in one frame; two
    // pixels apart, they hit the same capsule.
    input.pressFinger(1, kCentre + glm::vec2(2, 0));
    world.step();
    // Stopped by one touch and restarted by the other, the vehicle ends as it began. The single
    // brake sound shows that the stop did take place.
    EXPECT_EQ(near->status, VehicleStatus::Running);
    EXPECT_EQ(world.played("brake"), 1);
}

// A condition under which a tap must have no effect. setUp runs after the fixture's own SetUp and
// before the tap; expected is the status that must remain, which is not Running for a wreck.
struct IgnoredCase {
    const char* name;
    std::function<void(VehicleWorld&, Vehicle::Engine&)> setUp;
    VehicleStatus expected;
};

class IgnoredTapTest : public StopAndStartTest,
                       public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredTapTest, TapsDoNothing) {
    // Handed the nearer vehicle, since that is the one a tap on the centre would toggle.
    GetParam().setUp(world, *near);
    tap();
    EXPECT_EQ(near->status, GetParam().expected);
    EXPECT_EQ(world.played("brake"), 0);
}

// The first three cases change one flag or state of the game or the vehicle, the fourth puts a
// button in the way, and the last writes the Crash status directly, without a collision.
INSTANTIATE_TEST_SUITE_P(
    Cases, IgnoredTapTest,
    ::testing::Values(
        IgnoredCase{"AfterGameOver", [](VehicleWorld& w, Vehicle::Engine&) { w.gc().gameOver(); },
                    VehicleStatus::Running},
        IgnoredCase{"InDemo", [](VehicleWorld& w, Vehicle::Engine&) { w.gc().demo = true; },
                    VehicleStatus::Running},
        IgnoredCase{"Unstoppable", [](VehicleWorld&, Vehicle::Engine& v) { v.unstoppable = true; },
                    VehicleStatus::Running},
        IgnoredCase{"OnAnInterfaceButtonOverTheVehicle",
                    [](VehicleWorld& w, Vehicle::Engine&) {
                        // The canvas goes on the button's parent. Both anchors lie at the middle
                        // of the screen, which places the 200 by 200 button under the tap at
                        // kCentre.
                        w.path("GUI")->addComponent<platform::Canvas>();
                        platform::Object& button = *w.path("GUI/PauseBtn");
                        auto& rect = button.addComponent<platform::RectTransform>();
                        rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
                        rect.sizeDelta = {200, 200};
                        button.addComponent<platform::Button>();
                    },
                    VehicleStatus::Running},
        IgnoredCase{"Crashed",
                    [](VehicleWorld&, Vehicle::Engine& v) { v.status = VehicleStatus::Crash; },
                    VehicleStatus::Crash}),
    [](const ::testing::TestParamInfo<IgnoredCase>& c) { return std::string(c.param.name); });

// Loads a second scene over the one from SetUp, so near and far are not used from here on. The
// loose capsule is a trigger on layer 5, and its engine must stay null.
TEST_F(StopAndStartTest, ACapsuleWithoutAParentVehicleReportsItsMessage) {
    json scene = tapstop::test::vehicleScene();
    scene["objects"].push_back(json::parse(R"({"name": "Loose", "layer": 5, "components": [
        {"type": "CapsuleCollider", "isTrigger": true}, {"type": "StopAndStart"}]})"));
    world.loadScene(scene);
    EXPECT_TRUE(world.log.contains(platform::LogLevel::Error, "Parent object not found"));
    EXPECT_EQ(world.find("Loose")->getComponent<StopAndStart>()->engine, nullptr);
    // Nothing is checked after this tap: the test passes if input is handled without a vehicle to
    // toggle.
    tap();
}

} // namespace
