/*
 * Feeds events to a RunRecorder by hand, with no game running, and reads its summary after the
 * first run and again in the middle of a second.
 */
#include <gtest/gtest.h>

#include "runner/RunRecorder.h"
#include "support/TestWorld.h"

namespace {

// Each scene load starts a new run: the report sums up the run in progress only.
TEST(RunRecorderTest, TheSummaryTellsTheRunInProgressAndTheCountOfRuns) {
    tapstop::test::TestWorld world;
    tapstop::RunRecorder recorder(*world.engine, "");
    recorder.record("scene", {{"name", "Level_01"}});
    recorder.record("spawn", {{"id", 1}});
    recorder.record("status", {{"id", 1}, {"status", "Crash"}});
    recorder.record("unlock", {{"level", "Level_02"}});
    recorder.record("difficulty", {{"value", "Hard"}});
    recorder.record("game_over", {{"score", 300}, {"gameTime", 12.5}});
    EXPECT_EQ(recorder.summary()["crashes"], 1);
    EXPECT_EQ(recorder.summary()["runs"], 1);

    // The second scene event clears what the first run left, such as its crash, unlock and
    // difficulty, while the count of runs goes on to 2.
    recorder.record("scene", {{"name", "Level_01"}});
    recorder.record("spawn", {{"id", 2}});
    const nlohmann::json s = recorder.summary();
    EXPECT_EQ(s["runs"], 2);
    EXPECT_EQ(s["spawned"], 1);
    EXPECT_EQ(s["crashes"], 0);
    EXPECT_EQ(s["unlocked"], nlohmann::json::array());
    EXPECT_EQ(s["difficulty"], "");
    EXPECT_EQ(s["gameOver"], false);
    EXPECT_EQ(s["gameTime"], 0.0);
}

} // namespace
