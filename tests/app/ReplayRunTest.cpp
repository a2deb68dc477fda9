/*
 * Runs the real executable, then plays the recording it left and expects the same trace text and
 * the same report. Each test passes one temporary data folder to its runs, so the preferences and
 * replay files that one run leaves are what the next one meets, and the order of runs matters. One
 * test builds the engine in its own process instead, to drive it with a clock of uneven steps, and
 * hands the resulting file to the executable.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"
#include "runner/GameSetup.h"
#include "runner/Options.h"
#include "runner/ReplayFile.h"
#include "runner/ReplayRecorder.h"
#include "runner/RunRecorder.h"
#include "runner/TouchFeeder.h"
#include "support/TempFolder.h"

namespace {

struct RunResult {
    // The exit code, or -1 when the process did not exit normally, for example when a signal ended
    // it.
    int status;
    std::string out;
    std::string err;
};

std::string slurp(const std::string& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReplayRunTest : public ::testing::Test {
protected:
    // The command goes through the shell, so paths inside args need their own quotes. Every call
    // overwrites out.txt and err.txt; their text is copied into the result before the next run can
    // replace it.
    RunResult tapstop(const std::string& args) const {
        const char* bin = std::getenv("TAPSTOP_BINARY_DIR");
        const std::string cmd = "'" + std::string(bin ? bin : ".") + "/tapstop' " + args + " >'" +
                                dir_ + "/out.txt' 2>'" + dir_ + "/err.txt'";
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir_ + "/out.txt"),
                slurp(dir_ + "/err.txt")};
    }
    std::string data() const { return " --data-dir '" + dir_ + "/data'"; }
    std::string replayOf(const std::string& which) const {
        return dir_ + "/data/replays/Level_01." + which + ".tapreplay";
    }

    // Declared before dir_, which is initialised from it; members are built in the order of their
    // declaration.
    tapstop::test::TempFolder folder_{"tapstop-replay"};
    const std::string dir_ = folder_.path();
};

TEST_F(ReplayRunTest, AReplayEndsWithTheSameTraceAndReportAsTheRun) {
    // The first session sees the help; the second starts from a store that says it was seen,
    // which its replay must restore to run the same.
    ASSERT_EQ(tapstop("--headless --scene Level_01 --seconds 5 --autoplay" + data()).status, 0);
    const RunResult run = tapstop("--headless --scene Level_01 --seconds 40 --seed 9 --autoplay "
                                  "--report --trace '" +
                                  dir_ + "/run.jsonl'" + data());
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(std::filesystem::exists(replayOf("last")));

    // Scene, seed and autoplay are left out because the file supplies them, and --replay refuses
    // them beside it. The data folder is the one the run has already changed, so the starting
    // state must come from the file.
    const RunResult again = tapstop("--headless --replay '" + replayOf("last") +
                                    "' --report --trace '" + dir_ + "/replay.jsonl'" + data());
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(nlohmann::json::parse(again.out), nlohmann::json::parse(run.out));
    const std::string trace = slurp(dir_ + "/run.jsonl");
    // Guards the comparison below, which two traces without a single tap would also pass.
    EXPECT_NE(trace.find("\"ev\":\"touch\""), std::string::npos) << "the run had taps";
    EXPECT_EQ(slurp(dir_ + "/replay.jsonl"), trace);
}

// Debug mode entered from the command line opens every level in the menu: the replay of a
// session that went through the menu into Level_02 does the same and ends the same.
TEST_F(ReplayRunTest, ADebugSessionThroughTheMenuReplaysToTheSameTrace) {
    const std::string taps =
        std::string(TAPSTOP_SOURCE_DIR) + "/tests/data/taps/MenuToLevel02.taps";
    const RunResult run = tapstop("--headless --debug --seed 1 --seconds 32 --report --taps '" +
                                  taps + "' --trace '" + dir_ + "/run.jsonl'" + data());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string trace = slurp(dir_ + "/run.jsonl");
    // The session began in the menu, yet its file is named after the level it reached.
    const std::string level02 = dir_ + "/data/replays/Level_02.last.tapreplay";
    ASSERT_TRUE(std::filesystem::exists(level02));

    const RunResult again = tapstop("--headless --replay '" + level02 + "' --report --trace '" +
                                    dir_ + "/replay.jsonl'" + data());
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(nlohmann::json::parse(again.out), nlohmann::json::parse(run.out));
    std::size_t unlocks = 0;
    // Stepping one past each match keeps find() from returning the same event again.
    for (std::size_t at = 0; (at = trace.find("\"ev\":\"unlock\"", at)) != std::string::npos; ++at)
        ++unlocks;
    EXPECT_EQ(unlocks, 6u) << "debug mode opened the six locked levels";
    EXPECT_EQ(slurp(dir_ + "/replay.jsonl"), trace);
}

TEST_F(ReplayRunTest, ARunThatSetsANewBestIsAlsoSavedAsTheBestReplay) {
    ASSERT_EQ(tapstop("--headless --scene Level_01 --seconds 5 --autoplay" + data()).status, 0);
    // Without a player the traffic crashes sooner or later; the first seed that does serves.
    RunResult run{};
    nlohmann::json report;
    // Stopping at the first crash matters: report then belongs to the last run made in this data
    // folder, the one the best replay is compared with.
    for (int seed = 1; seed <= 20; ++seed) {
        run = tapstop("--headless --scene Level_01 --seconds 90 --report --seed " +
                      std::to_string(seed) + data());
        ASSERT_EQ(run.status, 0) << run.err;
        report = nlohmann::json::parse(run.out);
        if (report["gameOver"].get<bool>())
            break;
    }
    ASSERT_TRUE(report["gameOver"].get<bool>()) << "no seed crashed";
    EXPECT_TRUE(report["newBest"].get<bool>());
    ASSERT_TRUE(std::filesystem::exists(replayOf("best")));

    const RunResult best =
        tapstop("--headless --report --replay '" + replayOf("best") + "'" + data());
    ASSERT_EQ(best.status, 0) << best.err;
    // The best replay is the whole run that set it, crash and all.
    EXPECT_EQ(nlohmann::json::parse(best.out), report);
}

TEST_F(ReplayRunTest, ReplayOptionsAndBadFilesAreRefusedWithStatus2) {
    { std::ofstream(dir_ + "/junk.tapreplay") << "not a replay"; }
    const std::pair<std::string, std::string> cases[] = {
        {"--replay '" + dir_ + "/junk.tapreplay'", "not a replay file"},
        {"--replay '" + dir_ + "/none.tapreplay'", "no such file"},
        {"--replay x --scene Level_01", "--replay plays a recorded run"},
        {"--replay x --seed 3", "--replay plays a recorded run"},
        {"--replay x --autoplay", "--replay plays a recorded run"},
    };
    // No file x is made, but the message expected for it is about the options, so these are
    // checked before the file is opened.
    for (const auto& [args, message] : cases) {
        const RunResult r = tapstop("--headless " + args + data());
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find(message), std::string::npos) << args << ": " << r.err;
    }
}

// A window's frames are uneven: a run on a scripted clock of uneven steps replays frame for
// frame to the same trace.
TEST_F(ReplayRunTest, UnevenFramesReplayToTheSameTrace) {
    tapstop::Options options;
    options.dataDir = dir_ + "/data";
    options.seed = 4;
    options.autoplay = true;
    nlohmann::json summary;
    {
        // Declared first so that it outlives the engine, which is given its address. Starting at
        // 0.37 means the recording does not begin at time zero.
        platform::SteppedClock clock;
        clock.set(0.37);
        auto engine = tapstop::makeGameEngine(options, &clock, nullptr);
        tapstop::RunRecorder recorder(*engine, dir_ + "/run.jsonl");
        tapstop::TouchFeeder feeder(*engine, recorder, options);
        tapstop::ReplayRecorder recording(*engine, options, "Level_01", dir_ + "/data/replays");
        // The tap refers to recording, which is destroyed before recorder; both are finished
        // before the block ends.
        recorder.setEventTap([&recording](std::string_view e, const nlohmann::json& d) {
            recording.gameEvent(e, d);
        });
        feeder.setReplay(&recording, nullptr);
        engine->activateScene(engine->scenes().build("Level_01"));
        for (int i = 0; i < 900; ++i) {
            // Steps go through seven lengths from 0.0167 s to 0.0407 s, with 0.2 s more at every
            // 97th frame: frame 0 takes 0.2167 s, frame 1 takes 0.0207 s and frame 97 takes 0.2407
            // s. The clock moves first, then the feeder acts for that time, then the engine runs
            // the frame.
            clock.advance(1.0 / 60.0 + (i % 7) * 0.004 + (i % 97 == 0 ? 0.2 : 0.0));
            feeder.beforeFrame();
            engine->frame();
        }
        recording.finish();
        recorder.finish();
        summary = recorder.summary();
    }
    const RunResult again = tapstop("--headless --replay '" + replayOf("last") +
                                    "' --report --trace '" + dir_ + "/replay.jsonl'" + data());
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(slurp(dir_ + "/replay.jsonl"), slurp(dir_ + "/run.jsonl"));
    const auto report = nlohmann::json::parse(again.out);
    for (const char* key : {"score", "spawned", "crashes", "gameOver"})
        EXPECT_EQ(report[key], summary[key]) << key;
    // One frame for each pass of the loop above; a dropped or merged frame would show here.
    EXPECT_EQ(report["frames"], 900);
}

} // namespace
