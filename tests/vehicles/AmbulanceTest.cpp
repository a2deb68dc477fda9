/*
 * Drives ambulances through level trips and checks what hangs on their state: a looping siren
 * voice, the level controller's unstoppableCounter and a pair of alternating lights. A level has
 * to be loaded before a vehicle is spawned, and stepping the world then moves vehicles, sound and
 * events together. Siren, spawn and status events are tied to a vehicle by its object's id, which
 * a pooled copy keeps from one trip to the next. Default frames last 1/30 s, so 60 steps are two
 * seconds. The final test runs the light switch component with no vehicle at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "levels/LevelController.h"
#include "platform/audio/AudioHandle.h"
#include "platform/audio/SilentBackend.h"
#include "platform/audio/SoundManager.h"
#include "vehicles/Ambulance.h"
#include "vehicles/LightSwitch.h"
#include "vehicles/VehicleWorld.h"

namespace {

using tapstop::test::EventLog;
using tapstop::test::json;
using tapstop::test::lane;
using tapstop::test::VehicleWorld;

class AmbulanceTest : public ::testing::Test {
protected:
    // The cast to a reference throws std::bad_cast when the spawned vehicle is some other type, so
    // a wrong template ends the test here.
    Vehicle::Ambulance& spawn(const PositionStruct& road) {
        return dynamic_cast<Vehicle::Ambulance&>(world.spawn(road));
    }
    // An unchecked cast: it relies on the world's engine having been built with the silent
    // backend.
    platform::SilentBackend& device() {
        return static_cast<platform::SilentBackend&>(world.engine->sound().backend());
    }
    int counter() { return world.lc().unstoppableCounter; }
    // Returns the on/off values in the order they were logged. Two trips of one pooled copy end up
    // in the same list, since the object and its id stay the same.
    std::vector<json> sirens(const Vehicle::Ambulance& a) const {
        std::vector<json> out;
        for (const json& e : events.of("siren"))
            if (e["id"] == events.idOf(a.object()))
                out.push_back(e["on"]);
        return out;
    }

    VehicleWorld world{tapstop::test::smallEmergencyVehicle()};
    // Must stay declared after world: members are built in declaration order, and the log takes
    // the world's engine.
    EventLog events{*world.engine};
};

TEST_F(AmbulanceTest, ASirenFollowsItAcrossItsTripAndTheCountKeepsTrackOfIt) {
    // A pool of one copy, so the second spawn further down has to reuse this ambulance.
    world.loadLevel({}, 1);
    Vehicle::Ambulance& a = spawn(lane({0, 0, 0}, {0, 0, 40}));
    EXPECT_EQ(counter(), 1);
    const platform::AudioHandle* siren = world.engine->sound().getAudio(a.sirenFxAudio);
    ASSERT_NE(siren, nullptr);
    EXPECT_TRUE(siren->loop());
    EXPECT_FLOAT_EQ(siren->volume(), world.gc().soundVolume);
    EXPECT_EQ(siren->sourceObject(), &a.object());
    EXPECT_FLOAT_EQ(siren->audioSource().minDistance, 25.0f);
    EXPECT_FLOAT_EQ(siren->audioSource().maxDistance, 30.0f);
    EXPECT_FLOAT_EQ(siren->audioSource().spatialBlend, 0.8f);
    // The id is kept for later lookups, because the handle pointer is of no use once the sound
    // manager has released the handle.
    const int id = a.sirenFxAudio;
    world.step(10);
    EXPECT_EQ(world.engine->sound().getAudio(id)->position(), a.transform().position());

    ASSERT_TRUE(world.stepUntil([&] { return !a.object().activeInHierarchy(); }));
    EXPECT_EQ(counter(), 0) << "a finished trip leaves the count as it found it";
    // The handle is dropped in an update after the siren ends, so one more frame has to run before
    // the lookup can return null.
    world.step();
    EXPECT_EQ(world.engine->sound().getAudio(id), nullptr) << "released at the next update";
    EXPECT_EQ(device().liveVoices(), 0u);

    spawn(lane({0, 0, 0}, {0, 0, 40}));
    EXPECT_EQ(counter(), 1);
    // On, off at the end of the trip, and on again for the reused copy, which shows that the
    // second trip starts its own siren.
    EXPECT_EQ(sirens(a), (std::vector<json>{true, false, true}));
}

// The camera (the listener) stands at the origin facing +Z; the ambulance passes 20 units ahead
// from left to right, so the siren is placed on the left, ahead, then on the right, loudest
// (nearest) in the middle and panned by at most 72 degrees (spatial blend 0.8).
TEST_F(AmbulanceTest, ItsSirenPansFromOneSideToTheOtherAsItPasses) {
    world.loadLevel();
    Vehicle::Ambulance& a = spawn(lane({-60, 0, 20}, {60, 0, 20}));
    std::vector<platform::VoicePlace> places;
    while (a.object().activeInHierarchy()) {
        world.step();
        // The lookup is repeated in every frame because the siren may already be released in the
        // last one; such a frame adds no sample.
        if (const platform::AudioHandle* siren = world.engine->sound().getAudio(a.sirenFxAudio))
            places.push_back(device().voice(siren->voice())->place);
    }
    // Also guards the front() and back() calls below, which need a non-empty list.
    ASSERT_GT(places.size(), 30u);
    // Maps an angle of 0 to 360 onto a signed one, negative on the left: 300 becomes -60 and 60
    // stays 60. Without it the pass through straight ahead would jump from 359 to 0 and the
    // ordering check would fail.
    auto side = [](const platform::VoicePlace& p) {
        return p.angle > 180 ? p.angle - 360 : p.angle;
    };
    EXPECT_LT(side(places.front()), -60);
    EXPECT_GT(side(places.back()), 60);
    int nearest = 255;
    for (std::size_t i = 1; i < places.size(); ++i) {
        // Equal neighbours are accepted, since the angle need not change between two frames.
        EXPECT_GE(side(places[i]), side(places[i - 1])) << "left to right, never back";
        EXPECT_LE(std::abs(side(places[i])), 72);
        nearest = std::min(nearest, places[i].distance);
    }
    EXPECT_EQ(nearest, 0) << "within 25 units it is heard at full loudness";
    // With a spatial blend of 0.8, four fifths of the sound fades with distance: 0.8 * 255 = 204
    // on a scale where 255 is the farthest.
    EXPECT_EQ(places.front().distance, 204) << "beyond 30 units only the unplaced fifth is heard";
}

TEST_F(AmbulanceTest, ACrashedOneFallsSilentAtOnceWhileItsLightsGoOnAlternating) {
    world.loadLevel();
    Vehicle::Ambulance& a = spawn(lane({0, 0, 0}, {0, 0, 60}));
    // Starts 30 units up the same lane and drives the other way, so the two meet head on.
    Vehicle::Ambulance& b = spawn(lane({0, 0, 30}, {0, 0, -30}));
    const int sirenA = a.sirenFxAudio;
    const int sirenB = b.sirenFxAudio;
    EXPECT_EQ(counter(), 2);
    // The wait watches a alone; the count of 0 right after it shows that b was wrecked by the same
    // moment.
    ASSERT_TRUE(world.stepUntil([&] { return a.status == VehicleStatus::Crash; }, 120));
    EXPECT_EQ(counter(), 0) << "wrecks no longer count, so others may come";
    world.step();
    EXPECT_EQ(world.engine->sound().getAudio(sirenA), nullptr);
    EXPECT_EQ(world.engine->sound().getAudio(sirenB), nullptr);
    // The call list still holds voices that have ended, so this goes through the siren calls made
    // so far and checks that their voices are gone.
    for (const platform::SoundCall& call : device().calls())
        if (call.clip == "siren") {
            EXPECT_EQ(device().voice(call.voice), nullptr) << "no siren voice left";
        }
    EXPECT_EQ(sirens(a), (std::vector<json>{true, false}));
    EXPECT_EQ(sirens(b), (std::vector<json>{true, false}));

    int changes = 0;
    bool first = a.Light1->activeSelf();
    for (int i = 0; i < 60; ++i) {
        world.step();
        EXPECT_NE(a.Light1->activeSelf(), a.Light2->activeSelf());
        // Adds 1 when Light1 differs from the frame before. 2 s / 0.3 s is 6.7, so 6 or 7 changes
        // fit, depending on where in an interval the loop begins.
        changes += a.Light1->activeSelf() != first;
        first = a.Light1->activeSelf();
    }
    EXPECT_GE(changes, 6) << "two seconds at 0.3 s a change";
    EXPECT_LE(changes, 7);
}

TEST_F(AmbulanceTest, LightsFirstAlternateInTheSecondFrameAndStandStillWhilePaused) {
    world.loadLevel();
    Vehicle::Ambulance& a = spawn(lane({0, 0, 0}, {0, 0, 500}));
    world.step();
    EXPECT_TRUE(a.Light1->activeSelf());
    EXPECT_FALSE(a.Light2->activeSelf());
    world.step();
    EXPECT_FALSE(a.Light1->activeSelf());
    EXPECT_TRUE(a.Light2->activeSelf());
    EXPECT_EQ(a.activeLight, 2);

    world.gc().pauseGame();
    // Two seconds of paused frames, several times the 0.3 s interval.
    world.step(60);
    EXPECT_TRUE(a.Light2->activeSelf());
    world.gc().resumeGame();
    // The lights changed in the frame just before the pause, so 0.35 s of game time holds one
    // interval of 0.3 s and not a second. Light1 is therefore on again.
    world.stepSeconds(0.35);
    EXPECT_TRUE(a.Light1->activeSelf());
}

// Taps pass it by (StopAndStartTest); Engine::Stop does not ask.
TEST_F(AmbulanceTest, AFrontSensorStillStopsIt) {
    // A world of its own, because the fixture's ambulance template is built without a front
    // sensor.
    VehicleWorld sensing{tapstop::test::withFrontSensor(tapstop::test::smallEmergencyVehicle())};
    sensing.loadLevel({{"CarAvoidFrontCrash", true}});
    platform::ObjectPool plain(*sensing.engine, sensing.plainPrefab(), "Plain", 1);
    // A new vehicle is Running, so a single StartOrStop parks it as the obstacle at z = 12.
    plain.spawn({0, 0, 12}, glm::quat(1, 0, 0, 0))->getComponent<Vehicle::Engine>()->StartOrStop();
    Vehicle::Engine& a = sensing.spawn(lane({0, 0, 0}, {0, 0, 500}));
    ASSERT_TRUE(sensing.stepUntil([&] { return a.status == VehicleStatus::Stop; }, 90));
    // A stopped ambulance still counts, unlike a wrecked one; the parked plain vehicle adds
    // nothing.
    EXPECT_EQ(sensing.gc().getLevelController()->unstoppableCounter, 1);
}

// The level's own scheduler with emergency pools: never a second emergency vehicle while one
// drives, and they come again once it has gone.
TEST_F(AmbulanceTest, TheSchedulerNeverSendsASecondWhileOneDrives) {
    const json pools =
        json::array({{{"active", true}, {"obj", "PlainVehicle"}, {"name", "Car"}},
                     {{"active", true}, {"obj", "TestVehicle"}, {"name", "Ambulance"}},
                     {{"active", true}, {"obj", "TestVehicle"}, {"name", "Police"}}});
    // Called for its side effect, its result being dropped: the pools above name PlainVehicle, so
    // that template has to exist before the level loads.
    world.plainPrefab();
    world.loadLevel({{"carOnLevel", pools}, {"difficulty", "VeryHard"}});
    std::set<int> driving;
    int emergencySpawns = 0;
    // Index of the first event not handled yet. It lives outside the frame loop, so an event is
    // processed once, in logged order.
    std::size_t seen = 0;
    for (int frame = 0; frame < 30 * 60; ++frame) {
        world.step();
        for (; seen < events.events.size(); ++seen) {
            const auto& [name, data] = events.events[seen];
            if (name == "spawn" && data["pool"] != "Car") {
                EXPECT_TRUE(driving.empty()) << "frame " << frame;
                driving.insert(data["id"].get<int>());
                ++emergencySpawns;
            }
            // Ordinary cars reach this line too; erasing an id that is not in the set does
            // nothing.
            if (name == "status" && (data["status"] == "Finish" || data["status"] == "Crash"))
                driving.erase(data["id"].get<int>());
        }
        // A second count, taken from the pooled copies and not from events: active and not
        // wrecked. It has to agree with the controller's counter in each frame, so a missed
        // increment or decrement shows up at once.
        int onTheRoad = 0;
        for (const char* pool : {"Ambulance", "Police"})
            for (platform::Object* copy : world.gc().getPool(pool).copies())
                onTheRoad += copy->activeInHierarchy() &&
                             copy->getComponent<Vehicle::Engine>()->status != VehicleStatus::Crash;
        ASSERT_LE(onTheRoad, 1) << "frame " << frame;
        EXPECT_EQ(counter(), onTheRoad) << "frame " << frame;
    }
    // Without this the test would also pass if the scheduler never sent an emergency vehicle.
    EXPECT_GE(emergencySpawns, 3);
}

TEST(LightSwitchTest, AlternatesItsPairFromTheSecondFrameOnAndSkipsAMissingLight) {
    tapstop::test::GameWorld world;
    world.load(R"({"objects": [
        {"name": "A"}, {"name": "B", "active": false},
        {"name": "Pair", "components": [{"type": "LightSwitch", "light_1": "A", "light_2": "B",
                                          "switchTime": 0.25}]},
        {"name": "C"},
        {"name": "Single", "components": [{"type": "LightSwitch", "light_2": "C"}]}
    ]})");
    platform::Object* a = world.find("A");
    platform::Object* b = world.path("B");
    std::string seen;
    for (int i = 0; i < 12; ++i) {
        world.step(1, 0.1);
        // One letter describes both lights, because the next check requires B to be the opposite
        // of A.
        seen += a->activeSelf() ? 'A' : 'B';
        EXPECT_NE(a->activeSelf(), b->activeSelf());
    }
    // Changes fall in frames 2, 6 and 10. Three frames of 0.1 s use up the 0.25 s interval, and
    // the change shows in the fourth.
    EXPECT_EQ(seen, "ABBBBAAAABBB");
    EXPECT_FALSE(world.path("C")->activeSelf()) << "light_1 unset counts as hidden";
}

} // namespace
