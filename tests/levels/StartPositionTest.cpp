/*
 * Runs whole level scenes with a single spawn point and watches the event log to see when traffic
 * appears. A helper builds the scene by editing the stock level JSON, and another steps the world
 * frame by frame and turns new spawn events into frame numbers. The tests then compare those
 * numbers with the pauses set in the scene, and look at the spawned car's place and heading.
 */
#include <gtest/gtest.h>

#include "game/LevelScene.h"
#include "levels/StartPosition.h"
#include "platform/core/Engine.h"

namespace {

using tapstop::test::EventLog;
using tapstop::test::json;
using tapstop::test::levelScene;
using tapstop::test::LevelWorld;

// A level scene whose traffic comes from one spawn point only (the scheduler has no lanes).
json spawnPointScene(const json& fields, bool withEnd = true) {
    json scene = levelScene();
    scene["objects"][1]["components"][1]["Position"] = json::array();
    json children = json::array({{{"name", "Start"}, {"transform", {{"position", {0, 0, 0}}}}}});
    // Relative to Start the End child lies along negative x, which is the heading of 270 degrees
    // that the first test expects of the car.
    if (withEnd)
        children.push_back({{"name", "End"}, {"transform", {{"position", {-20, 0, 0}}}}});
    json component = {{"type", "StartPosition"}, {"gameContoller", "GameController"}};
    // Copied last, so a test's own value replaces a default of the same name.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        component[it.key()] = it.value();
    scene["objects"].push_back({{"name", "Spawner"},
                                {"transform", {{"position", {50, 0, 50}}}},
                                {"components", json::array({component})},
                                {"children", children}});
    return scene;
}

// Frame numbers (from 1) of the spawns over `seconds` of play in steps of a quarter second.
std::vector<int> spawnFrames(LevelWorld& world, EventLog& events, double seconds) {
    std::vector<int> frames;
    for (int frame = 1; frame <= static_cast<int>(seconds * 4); ++frame) {
        // Counting before the step means only the events of this frame are recorded, and two
        // spawns in one frame would list that frame twice.
        const std::size_t before = events.of("spawn").size();
        world.step(1, 0.25);
        for (std::size_t i = before; i < events.of("spawn").size(); ++i) {
            // A lane of -1 marks a spawn that did not come from a scheduler lane.
            EXPECT_EQ(events.of("spawn")[i]["lane"], -1);
            frames.push_back(frame);
        }
    }
    return frames;
}

TEST(StartPositionTest, SpawnsAtSceneStartAndThenEveryPause) {
    LevelWorld world;
    EventLog events(*world.engine);
    // With no fields given the pause is 4 s, or 16 frames of a quarter second: 1, 17, 33. The next
    // would be frame 49, past the 40 played.
    world.loadJson(spawnPointScene(json::object()));
    EXPECT_EQ(spawnFrames(world, events, 10), (std::vector<int>{1, 17, 33}));

    auto* spawner = world.find("Spawner")->getComponent<StartPosition>();
    platform::Object* car = spawner->lastSpawned();
    ASSERT_NE(car, nullptr);
    EXPECT_NEAR(glm::distance(car->transform().position(), glm::vec3(50, 0, 50)), 0.0f, 1e-4);
    EXPECT_NEAR(car->transform().yaw(), 270.0f, 1e-3) << "faces the End child";
}

TEST(StartPositionTest, SleepsFirstWhenAsked) {
    LevelWorld world;
    EventLog events(*world.engine);
    world.loadJson(spawnPointScene({{"sleepOnStart", 2}, {"reSpawnFrom", 3}, {"reSpawnTo", 3}}));
    // Asleep for 2 s: the countdown reaches 0 after eight quarters and the next frame spawns;
    // then a pause of 3 s.
    EXPECT_EQ(spawnFrames(world, events, 8), (std::vector<int>{9, 21}));
}

TEST(StartPositionTest, MissingChildRaisesTheFixedMessage) {
    LevelWorld world;
    EventLog events(*world.engine);
    world.loadJson(spawnPointScene(json::object(), false));
    world.step(10);
    EXPECT_TRUE(world.log.contains(platform::LogLevel::Error,
                                   "Missing start or end gameobject in StartPosition gameobject."));
    EXPECT_TRUE(events.of("spawn").empty());
}

} // namespace
