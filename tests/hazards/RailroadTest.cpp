/*
 * Steps a simulated world through the phases of a railway crossing (wait, warning, passage, clear)
 * and checks their timing, lights, bell and train. Each test calls load first, since world and
 * events are empty until then; load builds a new world from a fixture scene with chosen fields
 * replaced and returns the crossing. Tests then step frame by frame, reading both the "train"
 * events and the crossing's own fields. Most limits passed to stepUntil are frame counts that only
 * keep a failing run from going on for ever.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hazards/HazardWorld.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/RigidBody.h"
#include "platform/pool/ObjectPool.h"
#include "vehicles/Engine.h"
#include "vehicles/VehicleWorld.h"

namespace {

using tapstop::test::EventLog;
using tapstop::test::hazardEvents;
using tapstop::test::HazardWorld;
using tapstop::test::json;

// Seconds in one step of the world. A countdown can only be seen to end on a frame boundary, so
// the timing bounds below leave room for one or two of these.
constexpr double kFrame = 1.0 / 30.0;

// HazardsRailway: a track from (0, 0, 40) to (0, 0, -40) across a road along X, with no traffic;
// a wait of 3 s, a warning of 2 s, lights switching every 0.25 s, and light_2 shown at the start.
json railScene(const json& fields = json::object()) {
    json scene = tapstop::test::hazardFixture("HazardsRailway");
    // Objects are addressed by their place in the fixture: entry 2 holds the vehicle list and
    // entry 6 the crossing. Reordering the fixture's objects or components breaks both lines.
    scene["objects"][2]["components"][0]["carOnLevel"] = json::array();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        scene["objects"][6]["components"][0][it.key()] = it.value();
    return scene;
}

class RailroadTest : public ::testing::Test {
protected:
    Railroad& load(const json& fields = json::object(), std::uint64_t seed = 1) {
        // The log was built on the old world's engine, so it goes before that world does. The new
        // log is attached before the scene is loaded, so that it also hears events raised by
        // loading.
        events.reset();
        world.reset();
        world = std::make_unique<HazardWorld>(seed);
        events.emplace(*world->engine);
        world->loadFixture(railScene(fields));
        return world->railroad();
    }

    // Declared ahead of events so that it is destroyed after them.
    std::unique_ptr<HazardWorld> world;
    std::optional<EventLog> events;
};

// Each wait is drawn at the first frame and after each passage, and the next warning comes that
// long after; a range with StartTo not above StartFrom always waits StartFrom.
TEST_F(RailroadTest, TheWaitIsAWholeNumberOfSecondsFromStartFromBelowStartTo) {
    struct Case {
        int from, to;
        std::set<int> waits;
    };
    // With 2 and 5 the upper bound is left out, so 2, 3 and 4 must each turn up among the nine
    // draws. The fixed seed keeps that outcome the same from run to run.
    for (const Case& c : {Case{3, 3, {3}}, Case{4, 2, {4}}, Case{2, 5, {2, 3, 4}}}) {
        Railroad& rail = load({{"StartFrom", c.from}, {"StartTo", c.to}});
        std::vector<float> waits;
        std::vector<double> drawnAt, warnedAt;
        GameEvents::setListener(*world->engine, [&](std::string_view event, const json& data) {
            if (event != "train")
                return;
            if (data["event"] == "clear") {
                // By the time "clear" is raised the next wait has been drawn and no frame has been
                // taken off it yet, so the value is read as it is.
                waits.push_back(rail._timeToStart);
                drawnAt.push_back(world->gameTime());
            } else if (data["event"] == "warn") {
                warnedAt.push_back(world->gameTime());
            }
        });
        world->step();
        // The first draw happens inside the step, which also takes a frame off it. A wait of 3
        // reads about 2.967 here, and adding 0.033 gives 3 again; the time of the draw is moved
        // back by the same frame.
        waits.push_back(rail._timeToStart + static_cast<float>(kFrame));
        drawnAt.push_back(world->gameTime() - kFrame);
        // One draw comes from the first frame and eight from passages. The limit of 3600 frames is
        // 120 s.
        world->stepUntil([&] { return waits.size() == 9; }, 30 * 120);
        ASSERT_EQ(waits.size(), 9u);
        std::set<int> seen;
        for (std::size_t i = 0; i < waits.size(); ++i) {
            EXPECT_NEAR(waits[i], std::round(waits[i]), 1e-4) << c.from << ".." << c.to;
            seen.insert(static_cast<int>(std::lround(waits[i])));
            // Stepping ends at the ninth draw, before the warning that belongs to it, so the last
            // wait has no partner to compare with.
            if (i < warnedAt.size()) {
                EXPECT_GE(warnedAt[i] - drawnAt[i], waits[i] - 1e-4);
                EXPECT_LE(warnedAt[i] - drawnAt[i], waits[i] + 2 * kFrame + 1e-3);
            }
        }
        EXPECT_EQ(seen, c.waits) << c.from << ".." << c.to;
    }
}

TEST_F(RailroadTest, TheWarningLastsLightSignalTimePlusAtMostOneFrameAndStandsStillInAPause) {
    Railroad& rail = load();
    ASSERT_TRUE(world->stepUntil([&] { return rail._lightSignalOn; }, 200));
    const double warned = world->gameTime();
    // Five paused seconds outlast the two-second warning, so a countdown that kept running would
    // have set _start. The bounds below also rely on gameTime standing still in the pause.
    world->gc().pauseGame();
    world->stepSeconds(5.0);
    EXPECT_FALSE(rail._start);
    world->gc().resumeGame();
    ASSERT_TRUE(world->stepUntil([&] { return rail._start; }, 200));
    const double warning = world->gameTime() - warned;
    EXPECT_GE(warning, 2.0 - 1e-4);
    EXPECT_LE(warning, 2.0 + kFrame + 1e-4);
    EXPECT_EQ(hazardEvents(*events, "train"), (std::vector<std::string>{"warn", "pass"}));
}

TEST_F(RailroadTest, ASwitchTimeOfZeroAlternatesTheLightsEveryFrame) {
    Railroad& rail = load({{"SignLightSwitch", 0}});
    ASSERT_TRUE(world->stepUntil([&] { return rail._lightSignalOn; }, 200));
    // Twenty frames are about 0.67 s, well inside the two-second warning, so the lights are still
    // switching at the end of the loop.
    for (int i = 0; i < 20; ++i) {
        const bool first = rail._light_1->activeSelf();
        world->step();
        EXPECT_NE(rail._light_1->activeSelf(), first) << "frame " << i;
        EXPECT_NE(rail._light_1->activeSelf(), rail._light_2->activeSelf());
    }
}

TEST_F(RailroadTest, AfterAPassageBothLightsAreDarkAndTheSoundStops) {
    Railroad& rail = load();
    EXPECT_TRUE(rail._light_2->activeSelf()) << "shown before the first warning";
    ASSERT_TRUE(world->stepUntil([&] { return hazardEvents(*events, "train").size() == 3; }, 600));
    EXPECT_EQ(hazardEvents(*events, "train"), (std::vector<std::string>{"warn", "pass", "clear"}));
    EXPECT_FALSE(rail._light_1->activeSelf());
    EXPECT_FALSE(rail._light_2->activeSelf());
    EXPECT_FALSE(rail._lightSignalOn);
    EXPECT_EQ(rail._audio_clip_id, 0);
    EXPECT_EQ(world->played("crossing_bell"), 1) << "rung once for the whole warning";
    EXPECT_EQ(rail._light, 2.0f);
    world->step(2);
    EXPECT_EQ(world->engine->sound().handleCount(), 0u) << "the bell was stopped";
    // Dark through the next wait.
    world->stepSeconds(2.5);
    EXPECT_FALSE(rail._light_1->activeSelf() || rail._light_2->activeSelf());
}

TEST_F(RailroadTest, TheTrainIsPutBackInTheStepThatFindsItPastTheEndAndHeldFromTheNext) {
    Railroad& rail = load();
    const glm::vec3 start = rail.Position[0].Start;
    glm::vec3 atClear(1e9f);
    // A length is never negative, so -1 means that "clear" has not come yet; the predicate below
    // stops on that.
    float speedAtClear = -1.0f;
    tapstop::test::EventLog* log = &*events;
    GameEvents::setListener(*world->engine, [&](std::string_view event, const json& data) {
        log->events.emplace_back(std::string(event), data);
        if (event == "train" && data["event"] == "clear") {
            // Sampled inside the event, because the rest of the step may still move the train or
            // change its velocity.
            atClear = rail.GO->transform().position();
            speedAtClear = glm::length(rail.RB->velocity());
        }
    });
    float fastest = 0.0f;
    ASSERT_TRUE(world->stepUntil(
        [&] {
            // The predicate runs between frames, which makes it a convenient place to track the
            // top speed.
            fastest = std::max(fastest, glm::length(rail.RB->velocity()));
            return speedAtClear >= 0.0f;
        },
        600));
    EXPECT_GT(fastest, 15.0f) << "pushed up to about LimitSpeed";
    EXPECT_EQ(atClear, start);
    EXPECT_GT(speedAtClear, 15.0f) << "the velocity is zeroed by the next step, not this one";
    world->step(2);
    EXPECT_EQ(glm::length(rail.RB->velocity()), 0.0f);
    const glm::vec3 resting = rail.GO->transform().position();
    // The train still carries its speed when it is put back, so it can roll a little before it is
    // held: at 15 units a second one frame covers 0.5.
    EXPECT_LT(glm::distance(resting, start), 1.0f);
    world->stepSeconds(2.0);
    EXPECT_EQ(rail.GO->transform().position(), resting) << "held at rest through the wait";
}

// The train's colliders carry the tag "Vehicle": a vehicle standing on the track is wrecked.
TEST_F(RailroadTest, AVehicleTheTrainMeetsCrashesAndEndsTheRun) {
    load();
    platform::ObjectPool pool(*world->engine, world->engine->assets().prefab("Car"), "Cars", 1);
    // The track runs along Z at x = 0, so z = -2 is on it, and the turn of 90 degrees lines the
    // car up with its own lane along X.
    platform::Object* car = pool.spawn({0, 0, -2}, platform::angleAxis(90, {0, 1, 0}));
    car->setActive(true);
    auto* vehicle = car->getComponent<Vehicle::Engine>();
    vehicle->SetPosition(tapstop::test::lane({-60, 0, -2}, {60, 0, -2}));
    vehicle->Stop();
    ASSERT_TRUE(world->stepUntil([&] { return world->gc().getGameOverFlag(); }, 600));
    EXPECT_EQ(vehicle->status, VehicleStatus::Crash);
}

TEST_F(RailroadTest, ACrossingWithoutItsTrainOrTrackSaysSoAndStaysQuiet) {
    struct Case {
        json fields;
        const char* message;
    };
    for (const Case& c :
         {Case{{{"RB", nullptr}}, "has no RB"}, Case{{{"GO", nullptr}}, "has no GO"},
          Case{{{"Position", json::array()}}, "has no track in Position"}}) {
        Railroad& rail = load(c.fields);
        // The error is looked for before any step, so it has to be written while the scene loads.
        EXPECT_TRUE(world->log.contains(platform::LogLevel::Error, c.message)) << c.message;
        // Eight seconds cover the wait of 3 s and the warning of 2 s, so a working crossing would
        // have lit up and rung by now.
        world->stepSeconds(8.0);
        EXPECT_FALSE(rail._lightSignalOn) << c.message;
        EXPECT_EQ(world->played("crossing_bell"), 0) << c.message;
    }
}

} // namespace
