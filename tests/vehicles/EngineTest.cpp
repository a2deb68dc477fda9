/*
 * Follows vehicles from leaving their pool to finishing or being wrecked, and checks what each
 * stage does to score, speed, sound, lights and physics constraints. Most tests load a level,
 * spawn a vehicle on a lane record and step frames of 1/30 s until a status or position is
 * reached. A vehicle starts as Running, StartOrStop toggles it with Stop, and the trip ends in
 * Finish, which returns the copy to its pool, or in Crash. The parameterised suites derive from
 * the same fixture, so each case gets its own world and event log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "vehicles/Car.h"
#include "vehicles/VehicleWorld.h"

namespace {

using platform::Freeze;
using tapstop::test::EventLog;
using tapstop::test::json;
using tapstop::test::lane;
using tapstop::test::statusesOf;
using tapstop::test::VehicleWorld;

using Strings = std::vector<std::string>;

class EngineTest : public ::testing::Test {
protected:
    VehicleWorld world;
    // Has to follow world, whose engine it is built from.
    EventLog events{*world.engine};
};

TEST_F(EngineTest, ScoresOncePerTripAndAgainAfterComingBackFromItsPool) {
    world.loadLevel({}, 1);
    // The last argument places the scoring point along the lane: 0.5 of 40 units is z = 20, which
    // is why the score must be there before z = 25.
    const PositionStruct road = lane({0, 0, 0}, {0, 0, 40}, 0.5f);
    Vehicle::Engine& car = world.spawn(road);
    EXPECT_FALSE(car.Light->activeSelf()) << "no headlights by day";
    ASSERT_TRUE(world.stepUntil([&] { return car.addScore; }));
    EXPECT_EQ(world.gc().score, 100);
    EXPECT_LT(car.transform().position().z, 25.0f);

    // A scoring point still ahead on the same trip adds nothing.
    car.SetPosition(lane({0, 0, 0}, {0, 0, 40}, 0.9f));
    ASSERT_TRUE(world.stepUntil([&] { return !car.object().activeInHierarchy(); }));
    EXPECT_EQ(world.gc().score, 100);
    // The flag that blocks a second score is cleared by the end of the trip; otherwise the reused
    // copy could not score again.
    EXPECT_FALSE(car.addScore);

    world.step();
    Vehicle::Engine& again = world.spawn(road);
    ASSERT_EQ(&again, &car) << "a pool of one hands out the same copy";
    ASSERT_TRUE(world.stepUntil([&] { return !car.object().activeInHierarchy(); }));
    EXPECT_EQ(world.gc().score, 200);
    EXPECT_EQ(statusesOf(events, car.object()),
              (Strings{"Running", "Finish", "Running", "Finish"}));
}

TEST_F(EngineTest, PastTheLaneEndTheVehicleIsDisabledAndFreeInItsPool) {
    world.loadLevel();
    Vehicle::Engine& car = world.spawn(lane({10, 0, 0}, {30, 0, 0}));
    float furthest = 0.0f;
    // The centre of mass runs the lane: the heading is held about it, while the origin rocks a
    // little round it between steps.
    ASSERT_TRUE(world.stepUntil([&] {
        // The pooled copy goes back to the origin, so the running maximum keeps the farthest point
        // reached before that.
        furthest = std::max(furthest, car.rb->worldCenterOfMass().x);
        return !car.object().activeInHierarchy();
    }));
    EXPECT_GT(furthest, 30.0f);
    EXPECT_LT(furthest, 31.5f) << "it leaves within a step or two of the end";
    EXPECT_EQ(car.status, VehicleStatus::Finish);
    EXPECT_EQ(world.pool->activeCount(), 0);
    EXPECT_EQ(car.transform().position(), glm::vec3(0.0f)) << "waiting in its pool";
    // Speeds left over here would carry into the next trip of this copy.
    EXPECT_EQ(car.rb->velocity(), glm::vec3(0.0f));
    EXPECT_EQ(car.rb->angularVelocity(), glm::vec3(0.0f));
}

TEST_F(EngineTest, AStoppedVehicleHoldsStillAndDrivesOffAgainFromRest) {
    world.loadLevel();
    Vehicle::Engine& car = world.spawn(lane({0, 0, 0}, {0, 0, 500}));
    world.step(10);
    ASSERT_GT(VehicleWorld::speed(car), 1.0f);

    car.StartOrStop();
    EXPECT_EQ(car.status, VehicleStatus::Stop);
    // The stop takes hold in the physics steps, so a frame passes before the resting position is
    // taken.
    world.step();
    const glm::vec3 held = car.transform().position();
    world.step(15);
    EXPECT_LT(VehicleWorld::speed(car), 1e-3f);
    EXPECT_LT(glm::distance(car.transform().position(), held), 0.02f);
    EXPECT_EQ(world.played("brake"), 1);

    car.StartOrStop();
    EXPECT_EQ(car.status, VehicleStatus::Running);
    world.step(10);
    EXPECT_GT(VehicleWorld::speed(car), 1.0f);
    EXPECT_EQ(world.played("brake"), 1) << "restarting makes no sound";
    EXPECT_EQ(statusesOf(events, car.object()), (Strings{"Running", "Stop", "Running"}));
}

TEST_F(EngineTest, WithoutALaneRecordTheWorldOriginIsBothScoringPointAndEnd) {
    world.loadLevel();
    // Spawned straight from the pool, so no lane is set. It starts 20 units behind the origin,
    // facing along +Z towards it.
    platform::Object* copy = world.pool->spawn({0, 0, -20}, glm::quat(1, 0, 0, 0));
    float furthest = -20.0f;
    const auto* body = copy->getComponent<platform::RigidBody>();
    ASSERT_TRUE(world.stepUntil([&] {
        furthest = std::max(furthest, body->worldCenterOfMass().z);
        return !copy->activeInHierarchy();
    }));
    EXPECT_GT(furthest, 0.0f);
    EXPECT_LT(furthest, 1.5f);
    // The scoring point is reached at the origin too, so the trip still earns its 100 points
    // before it ends.
    EXPECT_EQ(world.gc().score, 100);
}

TEST_F(EngineTest, WhilePausedItStandsStillButStillTakesTheOverrideSpeedLimit) {
    world.loadLevel();
    Vehicle::Engine& car = world.spawn(lane({0, 0, 0}, {0, 0, 500}));
    world.gc().pause = true;
    world.step(20);
    EXPECT_LT(std::abs(car.transform().position().z), 0.01f);
    // Set while paused: the next frame takes the new limit over although the vehicle does not
    // move.
    world.gc().CarSettingsOverwrite.SpeedLimit = 30.0f;
    world.step();
    EXPECT_EQ(car.maxSpeed, 30.0f);
    world.gc().pause = false;
    world.step(10);
    EXPECT_GT(car.transform().position().z, 0.5f);
}

// An override of 0 means none is set, and the limit stays at 15.
struct SpeedCase {
    float overrideLimit;
    float expectedLimit;
};

class SpeedLimitTest : public EngineTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedLimitTest, DrivesUpToTheLimitAndNoFurther) {
    const SpeedCase c = GetParam();
    world.loadLevel({{"CarSettingsOverwrite", {{"SpeedLimit", c.overrideLimit}}}});
    Vehicle::Engine& car = world.spawn(lane({0, 0, 0}, {0, 0, 2000}));
    // Read before any frame has run; the override is taken over by the first update and not at
    // spawn.
    EXPECT_EQ(car.maxSpeed, 15.0f) << "every trip starts at 15, whatever the template says";
    float top = 0.0f;
    // Five seconds, long enough to reach 25, on a lane too long to finish.
    for (int i = 0; i < 150; ++i) {
        world.step();
        top = std::max(top, VehicleWorld::speed(car));
    }
    EXPECT_EQ(car.maxSpeed, c.expectedLimit);
    // One physics step of thrust past the limit at most (50 m/s^2 for 0.02 s).
    EXPECT_LE(top, c.expectedLimit + 1.01f);
    // The lower bound matters as much as the upper one: a vehicle that stalled below its limit
    // would pass the check on top.
    EXPECT_GT(VehicleWorld::speed(car), c.expectedLimit - 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Overrides, SpeedLimitTest,
                         ::testing::Values(SpeedCase{0.0f, 15.0f}, SpeedCase{25.0f, 25.0f}));

TEST_F(EngineTest, ACrashWrecksBothVehiclesOnceAndEndsTheRun) {
    world.loadLevel({{"Night", true}});
    Vehicle::Engine& a = world.spawn(lane({0, 0, 0}, {0, 0, 60}));
    Vehicle::Engine& b = world.spawn(lane({0, 0, 30}, {0, 0, -30}));
    EXPECT_TRUE(a.Light->activeSelf()) << "headlights on at night";
    ASSERT_TRUE(world.stepUntil([&] { return a.status == VehicleStatus::Crash; }, 120));
    // Checked without another step: one contact wrecks both vehicles.
    EXPECT_EQ(b.status, VehicleStatus::Crash);
    EXPECT_TRUE(world.gc().getGameOverFlag());
    // Two vehicles crash, yet the run ends once.
    EXPECT_EQ(events.of("game_over").size(), 1u);
    // Two more seconds in which the wrecks may touch again; the checks below show that this
    // changes no status and adds no sound.
    world.step(60);
    for (Vehicle::Engine* v : {&a, &b}) {
        EXPECT_EQ(v->status, VehicleStatus::Crash);
        EXPECT_TRUE(v->smokeEffect->activeSelf());
        EXPECT_FALSE(v->Light->activeSelf()) << "a wreck's headlights go off";
        // The heading locks of a running vehicle are lifted, so a wreck is free to slide and turn
        // over.
        EXPECT_EQ(v->rb->constraints(), Freeze::None);
        EXPECT_EQ(statusesOf(events, v->object()), (Strings{"Running", "Crash"}));
    }
    EXPECT_EQ(world.played("crash"), 2) << "one crash sound each, none for later contacts";
    EXPECT_EQ(world.gc().score, 0);
}

class CollisionForceTest : public EngineTest, public ::testing::WithParamInterface<float> {};

// The override pushes the other vehicle up and away from the point of contact.
TEST_P(CollisionForceTest, PushesTheOtherVehicleOnlyWhenSet) {
    const float force = GetParam();
    world.loadLevel({{"CarSettingsOverwrite", {{"CollisionForce", force}}}});
    Vehicle::Engine& a = world.spawn(lane({0, 0, 0}, {0, 0, 60}));
    Vehicle::Engine& b = world.spawn(lane({0, 0, 20}, {0, 0, 60}));
    // Stands still in the path of a, so b is the one that gets hit.
    b.StartOrStop();
    ASSERT_TRUE(world.stepUntil([&] { return b.status == VehicleStatus::Crash; }, 120));
    // The peak height during the second after the crash. The push is brief and b falls back, so
    // its final height would not show it.
    float highest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        world.step();
        highest = std::max(highest, b.transform().position().y);
    }
    if (force > 0.0f)
        EXPECT_GT(highest, 1.0f);
    else
        EXPECT_LT(highest, 0.5f);
    EXPECT_EQ(a.status, VehicleStatus::Crash);
}

INSTANTIATE_TEST_SUITE_P(Forces, CollisionForceTest, ::testing::Values(0.0f, 3000.0f));

TEST_F(EngineTest, InADemoRunNothingScoresNoTapStopsAndACrashDoesNotEndTheRun) {
    world.loadLevel({{"demo", true}});
    // The scoring point is at 0.2 * 60 = 12, which a passes before it meets b near the middle of
    // the 30 units between them.
    Vehicle::Engine& a = world.spawn(lane({0, 0, 0}, {0, 0, 60}, 0.2f));
    a.StartOrStop();
    EXPECT_EQ(a.status, VehicleStatus::Running);
    Vehicle::Engine& b = world.spawn(lane({0, 0, 30}, {0, 0, -30}, 0.0f));
    ASSERT_TRUE(world.stepUntil([&] { return a.status == VehicleStatus::Crash; }, 120));
    // Passing the point still sets the flag; the demo only withholds the points.
    EXPECT_TRUE(a.addScore);
    EXPECT_EQ(world.gc().score, 0);
    EXPECT_FALSE(world.gc().getGameOverFlag());
    EXPECT_EQ(b.status, VehicleStatus::Crash);
}

TEST_F(EngineTest, AfterGameOverOnlyTheSensorsStopStillStopsAVehicle) {
    world.loadLevel();
    Vehicle::Engine& car = world.spawn(lane({0, 0, 0}, {0, 0, 500}));
    world.gc().gameOver();
    // The player's toggle is ignored after game over, while the direct Stop call below does not
    // ask.
    car.StartOrStop();
    EXPECT_EQ(car.status, VehicleStatus::Running);
    car.Stop();
    EXPECT_EQ(car.status, VehicleStatus::Stop);
    // Stopping a vehicle that already stands does nothing, so the brake sound is played once.
    car.Stop();
    world.step();
    EXPECT_EQ(world.played("brake"), 1);
}

struct HeadingCase {
    float yaw;
    Freeze expected;
};

class HeadingLockTest : public EngineTest, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(HeadingLockTest, LocksSidewaysMovementByHeading) {
    const HeadingCase c = GetParam();
    world.loadLevel({}, 1);
    // A marker set on the pool's single copy before it is spawned. A heading near an axis replaces
    // it entirely, while at 45 degrees it survives, which shows that the constraints were left
    // alone.
    world.pool->copies()[0]->getComponent<platform::RigidBody>()->setConstraints(Freeze::PositionY);
    const glm::quat facing = platform::angleAxis(c.yaw, {0, 1, 0});
    platform::Object* copy = world.pool->spawn({0, 0, 0}, facing);
    // Read without a step in between: the lock is applied while the copy is being activated.
    EXPECT_EQ(copy->getComponent<platform::RigidBody>()->constraints(), c.expected);
}

// Driving along Z locks X and driving along X locks Z, in either direction. 355 and 10 degrees
// still count as heading along Z, so the comparison has a tolerance and wraps round at 360.
INSTANTIATE_TEST_SUITE_P(
    Yaws, HeadingLockTest,
    ::testing::Values(HeadingCase{0.0f, Freeze::PositionX | Freeze::RotationY},
                      HeadingCase{355.0f, Freeze::PositionX | Freeze::RotationY},
                      HeadingCase{10.0f, Freeze::PositionX | Freeze::RotationY},
                      HeadingCase{180.0f, Freeze::PositionX | Freeze::RotationY},
                      HeadingCase{90.0f, Freeze::PositionZ | Freeze::RotationY},
                      HeadingCase{270.0f, Freeze::PositionZ | Freeze::RotationY},
                      HeadingCase{45.0f, Freeze::PositionY}));

TEST_F(EngineTest, HoldsItsHeadingAndStaysInLaneWhileRunning) {
    world.loadLevel();
    Vehicle::Engine& car = world.spawn(lane({5, 0, 0}, {5, 0, 500}));
    world.step(30);
    EXPECT_NEAR(car.transform().position().x, 5.0f, 0.1f);
    // A pitching spin that would turn it over within a second is undone at every step.
    car.rb->setAngularVelocity({3, 0, 0});
    world.step(30);
    // A distance of 0.1 between unit vectors is a tilt of a little under 6 degrees.
    EXPECT_LT(glm::length(car.transform().forward() - glm::vec3(0, 0, 1)), 0.1f);
    EXPECT_NEAR(car.transform().position().x, 5.0f, 0.1f);
}

TEST_F(EngineTest, KeepsItsLockedSidewaysPositionWithinAMillimetreOverATrip) {
    world.loadLevel();
    Vehicle::Engine& car = world.spawn(lane({5, 0, 0}, {5, 0, 200}));
    float drift = 0.0f;
    // 200 units at 15 units per second take about 400 frames, well within the limit of 3000.
    ASSERT_TRUE(world.stepUntil(
        [&] {
            // Has to come before the measurement: a copy back in its pool sits at the origin and
            // would read as a drift of 5.
            if (!car.object().activeInHierarchy())
                return true;
            // A rolling spin, as a knock from the side gives, is undone at every step.
            car.rb->setAngularVelocity({0, 0, 0.5f});
            drift = std::max(drift, std::abs(car.rb->worldCenterOfMass().x - 5.0f));
            return false;
        },
        3000));
    EXPECT_LT(drift, 0.001f);
}

TEST_F(EngineTest, WithoutAGameControllerCreationFailsWithItsMessageAndTheVehicleStaysPut) {
    // The empty scene holds no game controller, so the copy is instantiated directly from its
    // template and not through a level's pool.
    world.engine->activateScene(std::make_unique<platform::Scene>("Empty"));
    platform::Object& copy = world.engine->scenes().instantiate(
        *world.engine->assets().prefab("TestVehicle"), nullptr, true);
    world.step(10);
    EXPECT_TRUE(
        world.log.contains(platform::LogLevel::Error, "GameController component is missing"));
    auto* car = copy.getComponent<Vehicle::Engine>();
    EXPECT_EQ(car->gameController, nullptr);
    // Creation breaks off at the missing controller, before the headlight has been looked up.
    EXPECT_EQ(car->Light, nullptr);
    // Must cope with the null controller; the toggle is ignored and the status stays as created.
    car->StartOrStop();
    EXPECT_EQ(car->status, VehicleStatus::Running);
    const glm::vec3 p = copy.transform().position();
    // Height is left out of the distance, since the vehicle may still settle or fall.
    EXPECT_LT(glm::length(glm::vec2(p.x, p.z)), 0.01f) << "it never drives";
}

struct ObstacleCase {
    const char* tag;
    VehicleStatus expected;
};

class ObstacleTest : public EngineTest, public ::testing::WithParamInterface<ObstacleCase> {};

// Only colliders tagged "Vehicle" crash a vehicle; one without a body gets no push.
TEST_P(ObstacleTest, OnlyVehiclesCrashIt) {
    const ObstacleCase c = GetParam();
    json scene = tapstop::test::vehicleScene({{"CarSettingsOverwrite", {{"CollisionForce", 50}}}});
    // Built without a RigidBody, so the collision force set above has no body to push.
    scene["objects"].push_back({{"name", "Wall"},
                                {"tag", c.tag},
                                {"transform", {{"position", {0, 1, 20}}}},
                                {"components", {{{"type", "BoxCollider"}, {"size", {8, 2, 1}}}}}});
    world.loadScene(scene, 1);
    Vehicle::Engine& car = world.spawn(lane({0, 0, 0}, {0, 0, 60}));
    // Three seconds, in which an unhindered vehicle would get far beyond the wall at z = 20.
    world.step(90);
    EXPECT_EQ(car.status, c.expected);
    // Holds for both tags: the wall blocks the vehicle whether or not it wrecks it.
    EXPECT_LT(car.transform().position().z, 20.0f);
    EXPECT_EQ(world.gc().getGameOverFlag(), c.expected == VehicleStatus::Crash);
}

// An untagged wall leaves the status at Running even though the vehicle is held up against it, and
// the game goes on.
INSTANTIATE_TEST_SUITE_P(Tags, ObstacleTest,
                         ::testing::Values(ObstacleCase{"Vehicle", VehicleStatus::Crash},
                                           ObstacleCase{"Untagged", VehicleStatus::Running}));

} // namespace
