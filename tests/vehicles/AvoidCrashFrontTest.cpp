/*
 * Checks the front sensor's automatic stop, its two beeps and the timed restart, by running
 * vehicles down straight lanes in a simulated world. A vehicle that stops while its sensor is
 * armed counts up game time: the second beep comes after 1 s, the restart after 2 s, and the
 * restart disarms the sensor until it detects a vehicle again or a new trip begins under a
 * player's restart-free state check. Results are read from vehicle status, counts of played sounds
 * and the logged sensor events. Scenes are loaded before vehicles are spawned.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "vehicles/AvoidCrashFront.h"
#include "vehicles/VehicleWorld.h"

namespace {

using tapstop::test::EventLog;
using tapstop::test::json;
using tapstop::test::lane;
using tapstop::test::statusesOf;
using tapstop::test::VehicleWorld;

using Strings = std::vector<std::string>;

// Vehicles with a front sensor that beeps again after 1 s and restarts after 2 s.
class AvoidCrashFrontTest : public ::testing::Test {
protected:
    // The extra objects are added to the scene before it loads, which is how the zone cases bring
    // in their zones. A pool size of 1 makes a later spawn hand out the same copy again.
    void load(bool avoid = true, const std::vector<json>& extra = {}, int poolSize = 2) {
        json scene = tapstop::test::vehicleScene({{"CarAvoidFrontCrash", avoid}});
        for (const json& o : extra)
            scene["objects"].push_back(o);
        world.loadScene(scene, poolSize);
    }
    // The search has to include inactive children, since several tests look at the sensor after it
    // has been switched off.
    static AvoidCrashFront& sensorOf(Vehicle::Engine& v) {
        return *v.object().getComponentInChildren<AvoidCrashFront>(true);
    }
    // A vehicle standing at z on the lane along +Z through x, its own sensor switched off.
    Vehicle::Engine& parked(float z, float x = 0.0f) {
        Vehicle::Engine& v = world.spawn(lane({x, 0, z}, {x, 0, 500}));
        // Switched off before the stop: an armed sensor would count this stop down and restart the
        // vehicle after 2 s, and its beeps would mix with those of the car under test.
        sensorOf(v).object().setActive(false);
        v.StartOrStop();
        return v;
    }
    // The log holds the events of all vehicles, so they are filtered by id, in the order they
    // came.
    Strings sensorEvents(const Vehicle::Engine& v) const {
        Strings out;
        for (const json& e : events.of("sensor"))
            if (e["id"] == events.idOf(v.object()))
                out.push_back(e["armed"] ? "armed" : "disarmed");
        return out;
    }

    // Declared before the event log, which is built from this world's engine.
    VehicleWorld world{tapstop::test::withFrontSensor(tapstop::test::smallVehicle())};
    EventLog events{*world.engine};
};

TEST_F(AvoidCrashFrontTest, StopsBehindAVehicleBeepsTwiceAndRestartsAfterGameTimeNotPausedTime) {
    load();
    Vehicle::Engine& leader = parked(12);
    Vehicle::Engine& car = world.spawn(lane({0, 0, 0}, {0, 0, 500}));
    ASSERT_TRUE(world.stepUntil([&] { return car.status == VehicleStatus::Stop; }, 90));
    // The leader's tail is at 12 - 2 = 10 and the car's nose 2 ahead of its centre. A car stopped
    // at z = 5 would leave 10 - 7 = 3, which passes; one at z = 6 would leave exactly 2, which
    // does not.
    EXPECT_GT(12.0f - 2.0f - (car.transform().position().z + 2.0f), 2.0f) << "a safe gap";
    EXPECT_EQ(world.played("beep1"), 1);
    EXPECT_EQ(world.played("brake"), 2) << "the leader's stop and this one";
    EXPECT_EQ(sensorEvents(car), (Strings{"armed"}));

    // The two waits add up to 0.9 and then 1.1 s, one on either side of the second beep's 1 s.
    world.stepSeconds(0.9);
    EXPECT_EQ(world.played("beep2"), 0);
    world.stepSeconds(0.2);
    EXPECT_EQ(world.played("beep2"), 1);

    world.gc().pauseGame();
    world.step(120);
    EXPECT_EQ(car.status, VehicleStatus::Stop) << "the counter holds while paused";
    world.gc().resumeGame();
    // The leader drives off first, so the road ahead is clear when the car restarts.
    leader.StartOrStop();
    // Paused time does not count: 1.1 s before the pause plus 0.7 makes 1.8, still short of 2, and
    // another 0.3 makes 2.1.
    world.stepSeconds(0.7);
    EXPECT_EQ(car.status, VehicleStatus::Stop);
    world.stepSeconds(0.3);
    EXPECT_EQ(car.status, VehicleStatus::Running);
    EXPECT_EQ(sensorEvents(car), (Strings{"armed", "disarmed"}));
    EXPECT_FALSE(sensorOf(car).Stopped);
    world.step(30);
    EXPECT_EQ(world.played("beep2"), 1) << "once per trip";
    EXPECT_EQ(statusesOf(events, car.object()), (Strings{"Running", "Stop", "Running"}));
}

// One zone layout and whether the car is expected to stop in it. The name becomes part of the
// test's name, so it must be unique and free of spaces.
struct ZoneCase {
    const char* name;
    std::vector<json> zones;
    bool stops;
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class NoStopZoneTest : public AvoidCrashFrontTest,
                       public ::testing::WithParamInterface<ZoneCase> {};

// The sensor spans 2 to 5 units ahead of the car, which starts at z = 0; the parked vehicle's
// tail is at z = 10.
TEST_P(NoStopZoneTest, ZonesTurnTheAutomaticStopOffWithOneFlag) {
    const ZoneCase& c = GetParam();
    load(true, c.zones);
    parked(12);
    Vehicle::Engine& car = world.spawn(lane({0, 0, 0}, {0, 0, 500}));
    // The result is not checked here, because either outcome ends the wait. If neither comes in
    // time, the status is still Running and the next check fails.
    world.stepUntil([&] { return car.status != VehicleStatus::Running; }, 90);
    EXPECT_EQ(car.status, c.stops ? VehicleStatus::Stop : VehicleStatus::Crash);
    EXPECT_EQ(world.played("beep1"), c.stops ? 1 : 0);
}

// Zones are given by centre and size. The single zone reaches from z = 10 - 15 = -5 to 25,
// covering both the start and the parked tail. A reaches from -5 to 6 and B from 3 to 37, so the
// car is still inside B when leaving A clears the one flag they share.
INSTANTIATE_TEST_SUITE_P(
    Zones, NoStopZoneTest,
    ::testing::Values(
        ZoneCase{"NoZone", {}, true},
        ZoneCase{"InsideAZone", {tapstop::test::noStopZone("Zone", {0, 1, 10}, {6, 2, 30})}, false},
        // Leaving the first zone at z = 6 turns stops back on inside the second.
        ZoneCase{"LeftOneOfTwoOverlapping",
                 {tapstop::test::noStopZone("A", {0, 1, 0.5f}, {6, 2, 11}),
                  tapstop::test::noStopZone("B", {0, 1, 20}, {6, 2, 34})},
                 true}),
    [](const ::testing::TestParamInfo<ZoneCase>& c) { return std::string(c.param.name); });

TEST_F(AvoidCrashFrontTest, AStopWhileArmedCountsDownAndTheSecondBeepSoundsOncePerTrip) {
    load();
    Vehicle::Engine& car = world.spawn(lane({0, 0, 0}, {0, 0, 500}));
    world.step(5);
    car.StartOrStop(); // the player's stop: armed from creation, so it counts
    world.stepSeconds(1.2);
    EXPECT_EQ(world.played("beep2"), 1);
    car.StartOrStop(); // the player's restart keeps it armed and resets the counter
    world.step(3);
    // Exactly zero after three driven frames: the counter was reset and does not run while the car
    // moves.
    EXPECT_EQ(sensorOf(car).StopCounter, 0.0f);
    car.StartOrStop();
    // Had the earlier 1.2 s been kept, the car would have restarted after 0.8 s of this stop. The
    // 1 s mark is passed a second time here without another beep.
    world.stepSeconds(1.9);
    EXPECT_EQ(car.status, VehicleStatus::Stop);
    EXPECT_EQ(world.played("beep2"), 1);
    world.stepSeconds(0.2);
    EXPECT_EQ(car.status, VehicleStatus::Running);
    EXPECT_EQ(world.played("beep1"), 0) << "no vehicle came near";
}

// The pool holds one copy and the lane is short, so the second trip reuses the vehicle, and the
// sensor state it was left with, from the first.
TEST_F(AvoidCrashFrontTest, AfterAnAutomaticRestartOnlyTheSensorArmsItAgainAlsoOnItsNextTrip) {
    load(true, {}, 1);
    Vehicle::Engine& car = world.spawn(lane({0, 0, 0}, {0, 0, 40}));
    world.step(5);
    car.StartOrStop();
    world.stepSeconds(2.2);
    ASSERT_EQ(car.status, VehicleStatus::Running);
    ASSERT_TRUE(world.stepUntil([&] { return !car.object().activeInHierarchy(); }));
    world.step();

    Vehicle::Engine& again = world.spawn(lane({0, 0, 0}, {0, 0, 40}));
    ASSERT_EQ(&again, &car);
    world.step(5);
    car.StartOrStop();
    // Well past the 2 s restart. The one second beep counted below is from the first trip.
    world.stepSeconds(3.0);
    EXPECT_EQ(car.status, VehicleStatus::Stop) << "disarmed: the player's stop holds";
    EXPECT_EQ(world.played("beep2"), 1);

    // A vehicle crossing just ahead enters the sensor of the stopped car: first beep, armed
    // again, no braking sound.
    const int brakes = world.played("brake");
    // The scene's own pool has its single copy in use, so the crossing vehicle needs a pool of its
    // own.
    platform::ObjectPool others(*world.engine, world.plainPrefab(), "Crossing", 1);
    platform::Object* other =
        others.spawn({-20, 0, 5.6f}, platform::lookRotation(glm::vec3(1, 0, 0)));
    other->getComponent<Vehicle::Engine>()->SetPosition(lane({-20, 0, 5.6f}, {40, 0, 5.6f}));
    ASSERT_TRUE(world.stepUntil([&] { return sensorOf(car).Stopped; }, 120));
    EXPECT_EQ(world.played("beep1"), 1);
    EXPECT_EQ(world.played("brake"), brakes);
    world.stepSeconds(2.2);
    EXPECT_EQ(car.status, VehicleStatus::Running);
    // Arming at creation logs nothing, so the list begins with the first trip's automatic restart.
    EXPECT_EQ(sensorEvents(car), (Strings{"disarmed", "armed", "disarmed"}));
}

TEST_F(AvoidCrashFrontTest, WithoutTheLevelFlagTheSensorIsOffForGoodAndVehiclesCrash) {
    load(false, {}, 1);
    Vehicle::Engine& car = world.spawn(lane({0, 0, 0}, {0, 0, 500}));
    EXPECT_FALSE(sensorOf(car).object().activeSelf());
    // Sends the only copy back to the pool, so the next spawn reuses it and car still refers to
    // the vehicle on the road.
    car.object().setActive(false);
    world.spawn(lane({0, 0, 0}, {0, 0, 500}));
    EXPECT_FALSE(sensorOf(car).object().activeSelf()) << "also when reused";
    platform::ObjectPool plain(*world.engine, world.plainPrefab(), "Plain", 1);
    // glm's quaternion takes w first, so this is no rotation.
    platform::Object* leader = plain.spawn({0, 0, 12}, glm::quat(1, 0, 0, 0));
    leader->getComponent<Vehicle::Engine>()->StartOrStop();
    EXPECT_TRUE(world.stepUntil([&] { return car.status == VehicleStatus::Crash; }, 90));
    EXPECT_EQ(world.played("beep1"), 0);
}

TEST_F(AvoidCrashFrontTest, GameOverSwitchesTheSensorOffForGood) {
    load();
    Vehicle::Engine& car = world.spawn(lane({0, 0, 0}, {0, 0, 500}));
    world.step();
    EXPECT_TRUE(sensorOf(car).object().activeSelf());
    world.gc().gameOver();
    world.step();
    EXPECT_FALSE(sensorOf(car).object().activeSelf());
}

TEST_F(AvoidCrashFrontTest, ASensorWithoutAParentVehicleSaysSo) {
    // The object has no vehicle above it. The step that follows runs the sensor in that state, and
    // the error must be in the log.
    load(true, {json::parse(R"({"name": "Loose", "components": [{"type": "AvoidCrashFront"}]})")});
    world.step();
    EXPECT_TRUE(world.log.contains(platform::LogLevel::Error, "Parent object not found"));
}

} // namespace
