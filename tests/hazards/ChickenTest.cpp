/*
 * Drives the Chicken hazard frame by frame and checks its cycle: wait, roll, run, then saved or
 * dead, then wait again. Tests load a scene into a fresh HazardWorld with an EventLog attached,
 * step it, and read the component's fields, the score and the trace events. Unless a test
 * overrides them, the timings rest on a path of 16 units at 4 units a second and a wait of 3
 * seconds before a roll, so a crossing ends about 7 seconds after loading.
 */
#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <vector>

#include "hazards/HazardWorld.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"

namespace {

using tapstop::test::EventLog;
using tapstop::test::hazardEvents;
using tapstop::test::HazardWorld;
using tapstop::test::json;

// HazardsChicken: a crossing from (0, 0, -8) to (0, 0, 8) over a road along X, with no traffic,
// and two props on the path at z = 5, inactive: "Parked" (tagged "Vehicle") and "Stone".
json chickenScene(const json& fields = json::object()) {
    json scene = tapstop::test::hazardFixture("HazardsChicken");
    scene["objects"][2]["components"][0]["carOnLevel"] = json::array();
    // The crossing is found by name, and the given fields are laid over its first component;
    // fixture values under other keys stay.
    for (json& o : scene["objects"])
        if (o["name"] == "Crossing")
            for (auto it = fields.begin(); it != fields.end(); ++it)
                o["components"][0][it.key()] = it.value();
    return scene;
}

class ChickenTest : public ::testing::Test {
protected:
    Chicken& load(const json& fields = json::object()) { return loadScene(chickenScene(fields)); }
    // May be called again within a test, but each call builds a new world, so references into the
    // earlier one dangle. The log is attached before loading so that events raised by the load are
    // recorded too.
    Chicken& loadScene(const json& scene) {
        // Worlds capture the log in turn: the old one lets go before the new one starts.
        events.reset();
        // The log must be gone by now: its destructor hands the old listener back to the engine
        // destroyed here.
        world.reset();
        world = std::make_unique<HazardWorld>();
        events.emplace(*world->engine);
        world->loadFixture(scene);
        return world->chicken();
    }
    float z() { return world->chicken().ChickenGO->transform().position().z; }

    // Declared before the log, so that the log is destroyed first and still finds its engine.
    std::unique_ptr<HazardWorld> world;
    std::optional<EventLog> events;
};

struct ChanceCase {
    int chance;
    double fewest; // share of the rolls that start a run
    double most;
};

class ChickenChanceTest : public ChickenTest, public ::testing::WithParamInterface<ChanceCase> {};

// A roll every frame, and a chicken so fast it is across in the next: each frame is a roll
// unless it is the one frame of a run.
TEST_P(ChickenChanceTest, ARollAtMostChanceStartsARun) {
    const ChanceCase c = GetParam();
    load({{"Chance", c.chance}, {"ChanceCircleSec", 0.001}, {"speed", 10000}});
    constexpr int kFrames = 6000;
    world->step(kFrames);
    // A completed run leaves two events, "run" and "saved", hence the halving.
    const auto runs = static_cast<double>(events->of("chicken").size()) / 2.0;
    // Frames spent running hold no roll and are taken off. At Chance 99, runs and rolls alternate:
    // 3000 runs in 6000 frames give 3000 / 3000 = 1.
    const double share = runs / (kFrames - runs);
    EXPECT_GE(share, c.fewest);
    EXPECT_LE(share, c.most);
}

// The bounds match a whole-number roll from 0 to 99: Chance 0 still wins about one in a hundred,
// 49 about half, -1 none, while 99 and 250 win each time.
INSTANTIATE_TEST_SUITE_P(Chances, ChickenChanceTest,
                         ::testing::Values(ChanceCase{-1, 0.0, 0.0}, ChanceCase{0, 0.004, 0.02},
                                           ChanceCase{49, 0.45, 0.55}, ChanceCase{99, 1.0, 1.0},
                                           ChanceCase{250, 1.0, 1.0}));

TEST_F(ChickenTest, TheFirstRollComesStartAfterPlusChanceCircleSecAfterCreation) {
    Chicken& chicken = load({{"StartAfter", 2.0}, {"ChanceCircleSec", 1.0}});
    world->stepSeconds(2.9);
    EXPECT_FALSE(chicken.Running);
    world->stepSeconds(0.2);
    EXPECT_TRUE(chicken.Running);
    EXPECT_TRUE(chicken.ChickenGO->activeSelf());
    EXPECT_NEAR(chicken.journeyLength, 16.0f, 1e-4f);
    // Facing where it runs.
    EXPECT_NEAR(chicken.ChickenGO->transform().forward().z, 1.0f, 1e-4f);
}

TEST_F(ChickenTest, ProgressFollowsGameTimeAndStandsStillInAPause) {
    // The same game time in frames of two lengths puts the chicken at the same place.
    std::vector<float> at;
    for (double dt : {1.0 / 30, 1.0 / 60}) {
        Chicken& chicken = load({{"ChanceCircleSec", 0.5}});
        world->stepSeconds(0.5, dt);
        while (!chicken.Running)
            world->step(1, dt);
        const double started = chicken.startTime;
        // The small margin keeps rounding in the summed frame times from adding one more frame.
        while (world->gameTime() - started < 1.5 - 1e-6)
            world->step(1, dt);
        // Stores the distance from the ideal line, not the place itself, so a frame that
        // overshoots 1.5 s does no harm. At exactly 1.5 s the line is at -8 + 4 * 1.5 = -2.
        at.push_back(z() - (-8.0f + 4.0f * static_cast<float>(world->gameTime() - started)));
    }
    EXPECT_NEAR(at[0], 0.0f, 1e-3f);
    EXPECT_NEAR(at[1], 0.0f, 1e-3f);

    // The world of the last pass, with 1/60 s frames, is still in mid-run here, so the pause has a
    // movement to hold.
    const float before = z();
    world->gc().pauseGame();
    world->stepSeconds(5.0);
    EXPECT_EQ(z(), before);
    EXPECT_TRUE(world->chicken().Running);
    world->gc().resumeGame();
    world->step(3);
    EXPECT_GT(z(), before);
}

TEST_F(ChickenTest, GettingAcrossScoresExactly1000OnceWithOneAchievement) {
    Chicken& chicken = load();
    world->stepSeconds(3.1);
    ASSERT_TRUE(chicken.Running);
    ASSERT_TRUE(world->stepUntil([&] { return !chicken.Running; }, 150));
    EXPECT_FALSE(chicken.ChickenGO->activeSelf());
    EXPECT_EQ(world->gc().score, 1000);
    EXPECT_EQ(hazardEvents(*events, "chicken"), (std::vector<std::string>{"run", "saved"}));
    ASSERT_EQ(events->of("notify").size(), 1u);
    EXPECT_EQ(events->of("notify")[0]["type"], "Achievement");
    EXPECT_EQ(events->of("notify")[0]["msg"], "You saved chicken and earned 1000 extra points");
    // The next roll comes ChanceCircleSec after the crossing.
    EXPECT_EQ(chicken.Timer, 3.0f);
    world->stepSeconds(2.8);
    EXPECT_FALSE(chicken.Running);
    world->stepSeconds(0.25);
    EXPECT_TRUE(chicken.Running);
    EXPECT_EQ(world->gc().score, 1000);
}

TEST_F(ChickenTest, AfterGameOverItStaysAtTheEndWithoutScoringOrRollingAgain) {
    Chicken& chicken = load();
    world->stepSeconds(3.1);
    ASSERT_TRUE(chicken.Running);
    world->gc().gameOver();
    // Long enough for the rest of the 4 second crossing and another 3 second wait, so a late score
    // or a second run would show.
    world->stepSeconds(10.0);
    EXPECT_TRUE(chicken.Running);
    EXPECT_TRUE(chicken.ChickenGO->activeSelf());
    EXPECT_NEAR(z(), 8.0f, 1e-4f);
    EXPECT_EQ(world->gc().score, 0);
    EXPECT_EQ(hazardEvents(*events, "chicken"), (std::vector<std::string>{"run"}));
    EXPECT_TRUE(events->of("notify").empty());
}

TEST_F(ChickenTest, AVehicleKillsItInAPuffThatCostsNothingAndOtherThingsDoNot) {
    Chicken& chicken = load();
    world->path("Stone")->setActive(true);
    // The first run ends near 3 + 4 = 7 s. The 0.2 s left over already count towards the next
    // wait, so 3.0 s more are enough to start the second run.
    world->stepSeconds(7.2);
    EXPECT_EQ(hazardEvents(*events, "chicken"), (std::vector<std::string>{"run", "saved"}))
        << "a collider without the tag \"Vehicle\" is ignored";
    world->path("Stone")->setActive(false);
    world->path("Parked")->setActive(true);
    events->clear();

    world->stepSeconds(3.0);
    ASSERT_TRUE(chicken.Running);
    ASSERT_TRUE(world->stepUntil([&] { return !chicken.Running; }, 120));
    EXPECT_EQ(hazardEvents(*events, "chicken"), (std::vector<std::string>{"run", "dead"}));
    EXPECT_FALSE(chicken.ChickenGO->activeSelf());
    ASSERT_TRUE(chicken.DeadParticle->activeSelf());
    EXPECT_NEAR(chicken.DeadParticle->transform().position().z, z(), 1e-4f);
    EXPECT_LT(z(), 5.0f) << "died where it met the parked vehicle";
    EXPECT_EQ(world->played("death_puff"), 1);
    EXPECT_EQ(world->gc().score, 1000);
    EXPECT_FALSE(world->gc().getGameOverFlag());
    EXPECT_NEAR(chicken.Timer, 3.0f, 0.1f);

    // The run goes on: the next run hides the puff again.
    world->path("Parked")->setActive(false);
    world->stepSeconds(3.1);
    EXPECT_TRUE(chicken.Running);
    EXPECT_FALSE(chicken.DeadParticle->activeSelf());
}

TEST_F(ChickenTest, APathOfNoLengthIsCrossedAtOnce) {
    json scene = chickenScene();
    // Object 6 is the crossing and its second child the end point; moving it onto the start makes
    // the length 0. The position check at the end would also fail on a NaN from dividing by that
    // length.
    scene["objects"][6]["children"][1]["transform"]["position"] = {0, 0, -8};
    Chicken& chicken = loadScene(scene);
    world->stepSeconds(3.2);
    EXPECT_EQ(hazardEvents(*events, "chicken"), (std::vector<std::string>{"run", "saved"}));
    EXPECT_EQ(world->gc().score, 1000);
    EXPECT_NEAR(chicken.ChickenGO->transform().position().z, -8.0f, 1e-4f);
}

TEST_F(ChickenTest, BadSetUpsAreSaidAtCreation) {
    load({{"EndPoint", nullptr}});
    EXPECT_TRUE(world->log.contains(platform::LogLevel::Error, "has no EndPoint"));
    world->stepSeconds(10.0);
    EXPECT_FALSE(world->chicken().Running);

    // The crossing alone, without the level around it.
    const json crossing = chickenScene()["objects"][6];
    loadScene({{"objects", {crossing}}});
    EXPECT_TRUE(
        world->log.contains(platform::LogLevel::Error, "GameController component is missing"));
}

} // namespace
