/*
 * Plays Level_06 under the autoplayer for two minutes of game time, forces the game over halfway,
 * and then reads the recorded trace back. Touch events are sorted into those before and after the
 * game_over event by their order in the trace, not by frame number.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "runner/Options.h"
#include "runner/RunRecorder.h"
#include "runner/TouchFeeder.h"
#include "support/GameWorld.h"
#include "support/TempFolder.h"

namespace {

// Once the run is over the autoplayer taps nothing more, although traffic still drives under the
// game-over dialog (and used to draw a tap every few frames from it).
TEST(AutoplayerGameOverTest, TapsWhileTheRunLastsAndNothingOnceItIsOver) {
    const tapstop::test::TempFolder folder("tapstop-autoplay-over");
    const std::string trace = folder.path() + "/run.jsonl";
    tapstop::test::GameWorld world;
    platform::Engine& e = *world.engine;
    e.activateScene(
        e.scenes().loader().loadFile("Level_06", e.assets().find("scenes/Level_06.json")));
    GameController& gc = *world.find("GameController")->getComponent<GameController>();
    tapstop::Options options;
    options.autoplay = true;
    {
        tapstop::RunRecorder recorder(e, trace);
        tapstop::TouchFeeder feeder(e, recorder, options);
        // 3600 frames of 1/30 s are 120 s; the game over comes at frame 1800, after 60 s.
        for (int frame = 0; frame < 120 * 30; ++frame) {
            if (frame == 60 * 30)
                gc.gameOver();
            world.clock.advance(1.0 / 30.0);
            feeder.beforeFrame();
            e.frame();
        }
        // The recorder is finished and destroyed before the trace is opened for reading.
        recorder.finish();
    }
    int before = 0, after = 0;
    bool over = false;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json event = nlohmann::json::parse(line);
        over |= event["ev"] == "game_over";
        if (event["ev"] == "touch")
            ++(over ? after : before);
    }
    // Without a game_over event every touch would count as `before`, and the zero below would
    // prove nothing.
    ASSERT_TRUE(over);
    EXPECT_GT(before, 0);
    EXPECT_EQ(after, 0);
}

} // namespace
