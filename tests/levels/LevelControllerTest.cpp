/*
 * Exercises LevelController in a running world: the level locks kept in the preferences, and the
 * queue of jobs that places vehicles on lanes. A test adjusts the JSON of levelScene(), loads it,
 * steps frames, and then reads the trace events, the preferences or the controllers' fields.
 * Changes to the JSON have to come before the load. Tests that need another seed or a fresh start
 * for each case build their own LevelWorld and EventLog in place of the fixture's.
 */
#include <gtest/gtest.h>

#include <set>

#include "common/PrefKeys.h"
#include "game/LevelScene.h"
#include "platform/core/Engine.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/DebugDraw.h"
#include "vehicles/Engine.h"

namespace {

using tapstop::test::EventLog;
using tapstop::test::json;
using tapstop::test::kGameControllerData;
using tapstop::test::kLevelControllerData;
using tapstop::test::levelScene;
using tapstop::test::LevelWorld;
using tapstop::test::setFields;

class LevelControllerTest : public ::testing::Test {
protected:
    // A second load in the same test keeps the world and its preferences, which is how a later run
    // of the game is imitated.
    void load(json scene = levelScene()) { world.loadJson(scene); }
    platform::Preferences& prefs() { return world.engine->prefs(); }
    int laneOf(const json& spawn) { return spawn["lane"].get<int>(); }

    LevelWorld world;
    // Must stay below world: it needs the engine when it is built, and members are destroyed in
    // reverse order, so the engine still exists when the listener is handed back.
    EventLog events{*world.engine};
};

TEST_F(LevelControllerTest, FirstRunStoresTheCatalogueLocksAndLaterRunsReadThem) {
    load();
    const auto& levels = world.lc().levelInfos;
    ASSERT_EQ(levels.size(), 7u);
    const int thresholds[] = {0, 3000, 5000, 9000, 12000, 13000, 15000};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(levels[i].Name, "Level_0" + std::to_string(i + 1));
        EXPECT_EQ(levels[i].No, i + 1);
        EXPECT_EQ(levels[i].ReachScoreToUnlock, thresholds[i]);
        EXPECT_EQ(levels[i].Lock, i != 0);
        // Open levels are written too: Level_01 gets a stored 0, the others a 1.
        EXPECT_EQ(prefs().getInt(PrefKeys::kLevelLocks[i]), i == 0 ? 0 : 1);
    }

    // Each value contradicts the catalogue, so the second load shows that stored locks win:
    // Level_04 opens, and Level_01 is locked although the catalogue has it open. The 2 for
    // Level_05, index 4 below, tests a value that is neither 0 nor 1.
    prefs().setInt(PrefKeys::kLevel04Lock, 0);
    prefs().setInt(PrefKeys::kLevel05Lock, 2);
    prefs().setInt(PrefKeys::kLevel01Lock, 1);
    load();
    EXPECT_TRUE(world.lc().IsLevelLock("Level_01"));
    EXPECT_TRUE(world.lc().IsLevelLock("Level_03"));
    EXPECT_FALSE(world.lc().IsLevelLock("Level_04")) << "open even behind a locked level";
    EXPECT_FALSE(world.lc().IsLevelLock(4)) << "any stored value but 1 reads as open";
    EXPECT_EQ(prefs().getInt(PrefKeys::kLevel05Lock), 2) << "stored values are only read";
}

TEST_F(LevelControllerTest, LookupsOfMissingLevelsAnswerWithoutFailing) {
    load();
    LevelController& lc = world.lc();
    // The two overloads disagree on what does not exist: an unknown name counts as locked, an
    // index outside 0 to 6 as open.
    EXPECT_TRUE(lc.IsLevelLock("Level_08"));
    EXPECT_TRUE(lc.IsLevelLock("level_02")) << "names compare exactly";
    EXPECT_FALSE(lc.IsLevelLock(7));
    EXPECT_FALSE(lc.IsLevelLock(-1));
    EXPECT_TRUE(lc.IsLevelLock(6));
    EXPECT_EQ(lc.GetLevelInfo("Level_03"), &lc.levelInfos[2]);
    EXPECT_EQ(lc.GetLevelInfo("Nope"), nullptr);
    ASSERT_NE(lc.GetNextLevel(), nullptr);
    EXPECT_EQ(lc.GetNextLevel()->Name, "Level_02");
    EXPECT_EQ(lc.GetLeaderboardID(), std::optional<std::string>("CgkI_tapstop_level_01"));

    // Level_07 is the last level, so it has a leaderboard but no successor. The empty name matches
    // no level and gets neither.
    for (const char* level : {"Level_07", ""}) {
        SCOPED_TRACE(level);
        json scene = levelScene();
        setFields(scene, kLevelControllerData, {{"currentLevelName", level}});
        load(scene);
        EXPECT_EQ(world.lc().GetNextLevel(), nullptr);
        EXPECT_EQ(world.lc().GetLeaderboardID().has_value(), level == std::string("Level_07"));
    }
}

TEST_F(LevelControllerTest, UnlockingStoresZeroAndUnknownNamesChangeNothing) {
    load();
    world.lc().UnlockLevel("Level_9");
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(prefs().getInt(PrefKeys::kLevelLocks[i]), 1);
    world.lc().UnlockAllLevels();
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(prefs().getInt(PrefKeys::kLevelLocks[i]), 0);
        EXPECT_FALSE(world.lc().levelInfos[i].Lock);
    }
    // An event is traced only for a lock that really changes, so unlocking seven levels gives six
    // events.
    EXPECT_EQ(events.of("unlock").size(), 6u) << "Level_01 was open already";
}

TEST_F(LevelControllerTest, TheFirstFramePlacesADoubleOnTwoDifferentLanes) {
    // One seed could pass by luck: two independent picks among four lanes would still differ three
    // times in four.
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        LevelWorld seeded(seed);
        EventLog seen(*seeded.engine);
        seeded.loadJson(levelScene());
        // A single frame is enough because the opening job is queued with a wait of 0.
        seeded.step();
        ASSERT_FALSE(seen.of("job").empty());
        EXPECT_EQ(seen.of("job")[0], (json{{"name", "Double"}, {"wait", 0.0}}));
        const auto spawns = seen.of("spawn");
        ASSERT_EQ(spawns.size(), 2u);
        EXPECT_NE(laneOf(spawns[0]), laneOf(spawns[1]));
        for (const json& s : spawns) {
            EXPECT_EQ(s["pool"], "Car");
            const int lane = laneOf(s);
            ASSERT_GE(lane, 0);
            ASSERT_LT(lane, 4);
        }
    }
}

// A level may open with another kind of job; a name the scheduler does not know is refused
// at creation, and the run opens as usual.
TEST_F(LevelControllerTest, TheSceneChoosesTheKindOfTheFirstJob) {
    struct Case {
        const char* firstJob;
        const char* expected;
        std::size_t placed;
    };
    // A wave puts one vehicle on each lane, hence 4 with the four lanes of levelScene(). "Triple"
    // is the unknown name and must end as the usual Double with two vehicles.
    for (const Case& c : {Case{"Single", "Single", 1}, Case{"Double", "Double", 2},
                          Case{"Wave", "Wave", 4}, Case{"Triple", "Double", 2}}) {
        SCOPED_TRACE(c.firstJob);
        LevelWorld seeded(3);
        EventLog seen(*seeded.engine);
        json scene = levelScene();
        setFields(scene, kLevelControllerData, {{"firstJob", c.firstJob}});
        seeded.loadJson(scene);
        seeded.step();
        ASSERT_FALSE(seen.of("job").empty());
        EXPECT_EQ(seen.of("job")[0], (json{{"name", c.expected}, {"wait", 0.0}}));
        EXPECT_EQ(seen.of("spawn").size(), c.placed);
        bool refused = false;
        for (const auto& line : seeded.log.lines())
            refused = refused || line.text.find("firstJob") != std::string::npos;
        // The log has to mention the field exactly when the kind was replaced, so the three valid
        // names must leave no such line.
        EXPECT_EQ(refused, std::string(c.firstJob) != c.expected);
    }
}

TEST_F(LevelControllerTest, APlacedVehicleStandsAtTheLaneStartFacingItsEndWithItsLane) {
    world.engine->assets().addPrefab("LaneCar", json::parse(R"({"name": "LaneCar", "tag": "Vehicle",
        "components": [{"type": "Car"}]})"));
    json scene = levelScene();
    setFields(
        scene, kGameControllerData,
        {{"carOnLevel", json::array({{{"active", true}, {"obj", "LaneCar"}, {"name", "Car"}}})}});
    // The lanes run in different directions to make the heading tell: lane 0 goes along +x, a yaw
    // of 90, and lane 1 along -z, a yaw of 180.
    const json lanes =
        json::array({{{"Start", {5, 0, 5}}, {"End", {105, 0, 5}}, {"PointOfScore", 0.25}},
                     {{"Start", {0, 0, 50}}, {"End", {0, 0, -50}}, {"PointOfScore", 0.75}}});
    setFields(scene, kLevelControllerData, {{"Position", lanes}});
    load(scene);
    world.step();
    std::set<int> placed;
    // The pool also lists copies that are not in use; those are inactive and say nothing about a
    // placement.
    for (platform::Object* copy : world.gc().pools()[0].pool->copies()) {
        if (!copy->activeSelf())
            continue;
        // The starts have x = 5 and x = 0, so a threshold of 1 tells which lane a copy stands on.
        const int lane = copy->transform().position().x > 1.0f ? 0 : 1;
        placed.insert(lane);
        const PositionStruct& expected = world.lc().Position[lane];
        EXPECT_NEAR(glm::distance(copy->transform().position(), expected.Start), 0.0f, 1e-4);
        EXPECT_NEAR(copy->transform().yaw(), lane == 0 ? 90.0f : 180.0f, 1e-3);
        // The vehicle carries its own copy of the lane's data, and the scoring point must arrive
        // there along with both ends.
        const PositionStruct& written = copy->getComponent<Vehicle::Engine>()->position;
        EXPECT_EQ(written.Start, expected.Start);
        EXPECT_EQ(written.End, expected.End);
        EXPECT_EQ(written.PointOfScore, expected.PointOfScore);
    }
    // The opening Double has just two lanes to choose from, so both must be taken.
    EXPECT_EQ(placed, (std::set<int>{0, 1}));
}

TEST_F(LevelControllerTest, TheDebugOverlayShowsEveryLane) {
    load();
    world.step();
    EXPECT_TRUE(world.engine->debugDraw().lines().empty()) << "nothing is kept while it is off";
    world.engine->debugDraw().setOverlayEnabled(true);
    world.step();
    int laneLines = 0;
    // Other code may draw lines as well; a line counts only if both ends and the opaque blue
    // colour match a lane.
    for (const PositionStruct& lane : world.lc().Position)
        for (const auto& line : world.engine->debugDraw().lines())
            laneLines += line.from == lane.Start && line.to == lane.End &&
                         line.color == glm::vec4(0, 0, 1, 1);
    // Read before the overlay is switched off, so that the check does not depend on what switching
    // does to the list.
    const std::size_t cubes = world.engine->debugDraw().cubes().size();
    world.engine->debugDraw().setOverlayEnabled(false);
    EXPECT_EQ(laneLines, 4);
    EXPECT_EQ(cubes, 4u * 3u) << "start, end and scoring point of each lane";
}

TEST_F(LevelControllerTest, JobWaitsComeFromTheDifficultysRange) {
    struct Case {
        const char* difficulty;
        bool demo;
        float min;
        float max;
    };
    // The limits are seconds of waiting. The last case shows that demo mode narrows Easy's 4 to 6
    // down to exactly 4.
    const Case cases[] = {
        {"VeryEasy", false, 7, 9}, {"Easy", false, 4, 6},     {"Medium", false, 2, 5},
        {"Hard", false, 2, 4},     {"VeryHard", false, 1, 4}, {"Easy", true, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.difficulty) + (c.demo ? " demo" : ""));
        LevelWorld fresh;
        EventLog seen(*fresh.engine);
        json scene = levelScene();
        setFields(scene, kGameControllerData, {{"difficulty", c.difficulty}, {"demo", c.demo}});
        fresh.loadJson(scene);
        // Below 30 s of play, so no difficulty step interferes.
        fresh.stepSeconds(29);
        const auto jobs = seen.of("job");
        // Holds even for the slowest case: a job is traced when it is queued, so with waits of 9 s
        // the jobs appear at about 0, 0, 9, 18 and 27 s.
        ASSERT_GE(jobs.size(), 4u);
        std::set<std::string> kinds;
        // Starts at 1 because the opening job waits 0, which lies outside each of the ranges.
        for (std::size_t i = 1; i < jobs.size(); ++i) {
            EXPECT_GE(jobs[i]["wait"].get<float>(), c.min);
            EXPECT_LE(jobs[i]["wait"].get<float>(), c.max);
            kinds.insert(jobs[i]["name"]);
        }
        if (c.demo)
            EXPECT_EQ(kinds, (std::set<std::string>{"Demo"}));
        else
            EXPECT_TRUE(kinds.count("Wave") || kinds.count("Single") || kinds.count("Double"));
    }
}

TEST_F(LevelControllerTest, DifficultyStepsAfterSixtySecondsAndTheHeadWaitsOneSecondLonger) {
    load();
    world.step();
    float headBefore = 0.0f;
    // Leaves the loop right after the frame that changed the difficulty, with headBefore still
    // holding the wait from before that frame. The bound of 61 s ends the test if the change never
    // comes.
    while (world.gc().difficulty == LevelDifficulty::Easy) {
        ASSERT_LT(world.gc().gameTime, 61.0f);
        ASSERT_EQ(world.lc().jobs().size(), 1u);
        headBefore = world.lc().jobs().front().WaitTime;
        world.step();
    }
    EXPECT_GT(world.gc().gameTime, 60.0f);
    // A frame lasts 1/30 s, so the step has to happen on the first frame past 60 s; the half frame
    // extra absorbs rounding.
    EXPECT_LT(world.gc().gameTime, 60.0f + 1.5f / 30.0f);
    EXPECT_EQ(world.gc().difficulty, LevelDifficulty::Medium);
    ASSERT_EQ(world.lc().jobs().size(), 1u);
    // The runner goes first: it counts the head down (or runs it and queues an Easy successor),
    // then the step adds its extra second.
    if (headBefore > 0.0f) {
        // For example, a head at 2.0 s ends the frame at 2.0 - 0.033 + 1.0 = 2.967 s.
        EXPECT_NEAR(world.lc().jobs().front().WaitTime, headBefore - 1.0f / 30.0f + 1.0f, 1e-4);
    } else {
        // The head ran in this very frame, so the wait belongs to its successor: 4 to 6 s from
        // Easy plus the extra second gives 5 to 7.
        EXPECT_GE(world.lc().jobs().front().WaitTime, 4.0f + 1.0f);
        EXPECT_LE(world.lc().jobs().front().WaitTime, 6.0f + 1.0f);
    }
    ASSERT_EQ(events.of("difficulty").size(), 1u);
    EXPECT_EQ(events.of("difficulty")[0]["value"], "Medium");

    // This reaches about 119 s of play, just short of the second step at 120; the two seconds
    // after it cross that mark.
    world.stepSeconds(59);
    EXPECT_EQ(world.gc().difficulty, LevelDifficulty::Medium);
    world.stepSeconds(2);
    EXPECT_EQ(world.gc().difficulty, LevelDifficulty::Hard);
    world.stepSeconds(300);
    EXPECT_EQ(world.gc().difficulty, LevelDifficulty::Hard) << "Hard is never left";
}

TEST_F(LevelControllerTest, ARefusedWaveStartsAgainFromTheFirstLane) {
    json scene = levelScene();
    // With the other two kinds switched off, the job that follows the opening one has to be a
    // Wave, which is asserted before the test relies on it.
    setFields(scene, kGameControllerData, {{"Single", false}, {"Double", false}});
    json lanes = json::array();
    for (int i = 0; i < 3; ++i)
        lanes.push_back({{"Start", {i * 10, 0, 0}}, {"End", {i * 10, 0, 100}}});
    // The lanes lie 10 units apart and the protected area is small, so an obstacle at x = 10 can
    // block lane 1 without touching its neighbours.
    setFields(scene, kLevelControllerData,
              {{"Position", lanes}, {"startRectProtection", {1, 1, 1}}});
    // A vehicle collider stands in lane 1's start area; the one at lane 2 is on another layer.
    scene["objects"].push_back({{"name", "Wreck"},
                                {"layer", 9},
                                {"transform", {{"position", {10, 0, 0}}}},
                                {"components", json::array({{{"type", "BoxCollider"}}})}});
    scene["objects"].push_back({{"name", "Sign"},
                                {"layer", 8},
                                {"transform", {{"position", {20, 0, 0}}}},
                                {"components", json::array({{{"type", "BoxCollider"}}})}});
    load(scene);
    while (events.of("job").size() < 2)
        world.step();
    ASSERT_EQ(events.of("job")[1]["name"], "Wave");
    // Drops what the opening job traced, so that the spawns counted below come from the wave
    // alone.
    events.clear();

    // Easy waits 6 s at most, so the wave is due for at least the last half second, about 15
    // frames. In each of them it serves lane 0, is stopped at lane 1 and begins again.
    world.stepSeconds(6.5);
    std::vector<int> lanesServed;
    for (const json& s : events.of("spawn"))
        lanesServed.push_back(laneOf(s));
    ASSERT_GE(lanesServed.size(), 3u) << "lane 0 takes a vehicle in every refused frame";
    EXPECT_EQ(lanesServed, std::vector<int>(lanesServed.size(), 0));
    EXPECT_TRUE(events.of("job").empty()) << "the wave stays at the head";

    world.find("Wreck")->setActive(false);
    events.clear();
    // With lane 1 clear, one frame is enough for the whole wave, in lane order and starting at
    // lane 0 once more.
    world.step();
    lanesServed.clear();
    for (const json& s : events.of("spawn"))
        lanesServed.push_back(laneOf(s));
    EXPECT_EQ(lanesServed, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(events.of("job").size(), 1u) << "the finished wave is replaced";
    world.step(30);
    EXPECT_EQ(events.of("spawn").size(), 3u) << "the next job waits at least a second";
}

TEST_F(LevelControllerTest, AfterGameOverOnlyTheQueuedJobsRunThenSpawningStops) {
    load();
    world.stepSeconds(10);
    ASSERT_EQ(world.lc().jobs().size(), 1u);
    world.gc().gameOver();
    // Game over adds four jobs to the one already waiting. They are queued before the log is
    // cleared, so a "job" event after that point would mean an unwanted successor.
    EXPECT_EQ(world.lc().jobs().size(), 5u);
    events.clear();
    world.stepSeconds(60);
    EXPECT_TRUE(world.lc().jobs().empty());
    EXPECT_TRUE(events.of("job").empty());
    const std::size_t spawned = events.of("spawn").size();
    // Five jobs with at least one vehicle each; the exact number depends on the kinds drawn.
    EXPECT_GE(spawned, 5u);
    // A second minute without a new vehicle shows that spawning has ended and is not just waiting.
    world.stepSeconds(60);
    EXPECT_EQ(events.of("spawn").size(), spawned);
}

TEST_F(LevelControllerTest, NoEmergencyVehicleJoinsOneOnTheRoad) {
    json scene = levelScene();
    // The three pools share one prefab and differ by name alone, so the pool name in the trace
    // tells what was chosen. VeryHard keeps the waits at 4 s or less, which gives several jobs in
    // 25 s.
    setFields(scene, kGameControllerData,
              {{"difficulty", "VeryHard"},
               {"carOnLevel",
                json::array({{{"active", true}, {"obj", "TestCar"}, {"name", "Car"}},
                             {{"active", true}, {"obj", "TestCar"}, {"name", "Ambulance"}},
                             {{"active", true}, {"obj", "TestCar"}, {"name", "Police"}}})}});
    load(scene);
    // Set after the load but before the first frame, so that even the opening job sees an
    // emergency vehicle on the road.
    world.lc().unstoppableCounter = 1;
    world.stepSeconds(25);
    std::set<std::string> pools;
    for (const json& s : events.of("spawn"))
        pools.insert(s["pool"]);
    EXPECT_EQ(pools, (std::set<std::string>{"Car"}));

    // The counterpart: with the counter back at 0, both emergency pools must turn up, which proves
    // that the counter had held them back.
    world.lc().unstoppableCounter = 0;
    events.clear();
    world.stepSeconds(25);
    pools.clear();
    for (const json& s : events.of("spawn"))
        pools.insert(s["pool"]);
    EXPECT_EQ(pools, (std::set<std::string>{"Car", "Ambulance", "Police"}));
}

TEST_F(LevelControllerTest, LanesTooFewForAJobRefuseItAndSaySoOnce) {
    json scene = levelScene();
    setFields(scene, kLevelControllerData,
              {{"Position", json::array({{{"Start", {0, 0, 0}}, {"End", {0, 0, 10}}}})}});
    load(scene);
    // The job is tried again on each of these 30 frames and keeps its place at the head of the
    // queue, yet the log may mention the problem once only.
    world.step(30);
    EXPECT_TRUE(events.of("spawn").empty());
    ASSERT_EQ(world.lc().jobs().size(), 1u);
    EXPECT_EQ(world.lc().jobs().front().Name, "Double");
    int lines = 0;
    for (const auto& line : world.log.lines())
        lines += line.text.find("\"Double\" job needs at least two lanes") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// Uses a world of its own, since the scene must hold a LevelController with no GameController on
// the same object, unlike levelScene().
TEST(LevelControllerCreationTest, WithoutAGameControllerBesideItCreationStops) {
    LevelWorld world;
    world.loadJson(json::parse(R"({"objects": [
        {"name": "GameController", "components": [{"type": "LevelController"}]}]})"));
    world.step(5);
    EXPECT_TRUE(
        world.log.contains(platform::LogLevel::Error, "Game Controller component not exist"));
    // Creation has to stop before the first-run locks are written, so the preferences must not
    // even have a key for Level_01.
    EXPECT_FALSE(world.engine->prefs().hasKey(PrefKeys::kLevel01Lock));
}

} // namespace
