/*
 * Plays a fixture level with the autoplayer for two seeds and judges the run in two ways. While it
 * runs, the vehicles are measured against the track on each frame in which the train moves;
 * afterwards the trace written by the RunRecorder is read back line by line to count chickens,
 * train passes, achievements and score steps. The feeder acts before each engine frame, so its
 * touches belong to the frame that follows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hazards/HazardWorld.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "runner/Options.h"
#include "runner/RunRecorder.h"
#include "runner/TouchFeeder.h"
#include "vehicles/Engine.h"

namespace {

using nlohmann::json;

// Half the width of the fixture's train plus half the length of a car: closer to the track than
// this, a car is on it.
constexpr float kOnTrack = 1.5f + 2.0f;

// The autoplayer on the level with both crossings and real traffic: it lets every chicken across
// and keeps every vehicle off the track while the train passes; the trace shows each crossing
// worth exactly 1000 with one achievement.
class HazardAutoplayTest : public ::testing::TestWithParam<int> {};

TEST_P(HazardAutoplayTest, SavesTheChickensAndKeepsOffTheTrackWhileTheTrainPasses) {
    // The seed is part of the name, so the two instances of the test do not write to the same
    // trace.
    const std::string trace = (std::filesystem::temp_directory_path() /
                               ("tapstop-hazard-autoplay-" + std::to_string(GetParam()) + ".jsonl"))
                                  .string();
    tapstop::test::HazardWorld world(static_cast<std::uint64_t>(GetParam()));
    world.loadFixture(tapstop::test::hazardFixture("HazardsCrossings"));
    tapstop::Options options;
    options.autoplay = true;
    int onTrack = 0, passingFrames = 0;
    {
        tapstop::RunRecorder recorder(*world.engine, trace);
        tapstop::TouchFeeder feeder(*world.engine, recorder, options);
        const Railroad& rail = world.railroad("RailwayCrossing");
        const float trackX = rail.Position[0].Start.x;
        // 150 s of game time at 30 frames a second, 4500 frames in all.
        for (int frame = 0; frame < 150 * 30; ++frame) {
            world.clock.advance(1.0 / 30.0);
            feeder.beforeFrame();
            world.engine->frame();
            if (!rail._start)
                continue;
            ++passingFrames;
            for (platform::Object* o : world.engine->scene().allObjects()) {
                auto* v = o->getComponent<Vehicle::Engine>();
                // Crashed and inactive vehicles do not count. The distance is taken along x only:
                // with the track at x = 10, a vehicle at 13.4 is on it and one at 13.5 is not.
                if (v && o->activeInHierarchy() && v->status != VehicleStatus::Crash &&
                    std::abs(o->transform().position().x - trackX) < kOnTrack)
                    ++onTrack;
            }
        }
        // The trace is read back below, so it has to be finished before the block ends and the
        // recorder goes.
        recorder.finish();
    }
    EXPECT_GT(passingFrames, 0);
    EXPECT_EQ(onTrack, 0) << "vehicle frames on the track while the train was moving";
    EXPECT_FALSE(world.gc().getGameOverFlag());

    std::ifstream in(trace);
    int score = 0, saved = 0, died = 0, passes = 0, achievements = 0;
    bool bonusDue = false;
    for (std::string line; std::getline(in, line);) {
        const json e = json::parse(line);
        if (e["ev"] == "chicken" && e["event"] == "saved") {
            ++saved;
            bonusDue = true;
        } else if (e["ev"] == "chicken" && e["event"] == "dead") {
            ++died;
        } else if (e["ev"] == "train" && e["event"] == "pass") {
            ++passes;
        } else if (e["ev"] == "score") {
            const int now = e["score"];
            // A save raises bonusDue, and the next score line must then rise by 1000, say from 300
            // to 1300; without a save before it the rise must be 100. The flag holds one bonus, so
            // two saves with no score line between them would fail at the second 1000.
            EXPECT_EQ(now - score, bonusDue ? 1000 : 100) << line;
            score = now;
            bonusDue = false;
        } else if (e["ev"] == "notify" && e["type"] == "Achievement") {
            ++achievements;
        }
    }
    std::filesystem::remove(trace);
    EXPECT_GE(saved, 2);
    EXPECT_EQ(died, 0);
    EXPECT_EQ(achievements, saved);
    EXPECT_GE(passes, 3);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HazardAutoplayTest, ::testing::Values(1, 2));

} // namespace
