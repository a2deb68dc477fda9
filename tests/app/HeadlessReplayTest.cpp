/*
 * Records sessions with the real executable, then loads the replay files they leave and plays them
 * inside the test process. The outcome must agree with what the session itself said, in its report
 * or in its trace. The last test feeds a replay's bytes straight to the parser, whole and cut
 * short.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "platform/core/Error.h"
#include "runner/HeadlessReplay.h"
#include "runner/ReplayFile.h"
#include "support/TempFolder.h"

namespace {

std::string slurp(const std::string& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class HeadlessReplayTest : public ::testing::Test {
protected:
    // The runner's exit status; its standard output in out.txt.
    int tapstop(const std::string& args) const {
        // The folder of the executable comes from the environment, with the current folder as the
        // default.
        const char* bin = std::getenv("TAPSTOP_BINARY_DIR");
        const std::string cmd = "'" + std::string(bin ? bin : ".") + "/tapstop' --headless " +
                                args + " --data-dir '" + dir_ + "/data' >'" + dir_ +
                                "/out.txt' 2>/dev/null";
        const int raw = std::system(cmd.c_str());
        // -1 can be no exit status, so a shell that ended abnormally matches no expected value.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // The file kept for the level's latest run, so it must be read before another run of that
    // level replaces it.
    std::string replayOf(const std::string& level) const {
        return dir_ + "/data/replays/" + level + ".last.tapreplay";
    }

    tapstop::test::TempFolder folder_{"tapstop-headless-replay"};
    const std::string dir_ = folder_.path();
};

TEST_F(HeadlessReplayTest, ARunPlayedAgainEndsWithTheRunnersReport) {
    ASSERT_EQ(tapstop("--scene Level_01 --seconds 45 --seed 3 --autoplay --report"), 0);
    // The output file is read before anything else runs, because the next call would overwrite it.
    const auto report = nlohmann::json::parse(slurp(dir_ + "/out.txt"));
    const tapstop::ReplayOutcome outcome =
        tapstop::playReplayHeadless(tapstop::ReplayFile::load(replayOf("Level_01")));
    EXPECT_EQ(outcome.scene, "Level_01");
    EXPECT_EQ(outcome.score, report["score"].get<int>());
    // A score of 0 on both sides would agree without showing that the replay played anything.
    EXPECT_GT(outcome.score, 0);
    EXPECT_EQ(outcome.gameOver, report["gameOver"].get<bool>());
    EXPECT_EQ(outcome.frames, report["frames"].get<std::int64_t>());
    EXPECT_FALSE(outcome.debugTuned);
}

// A session that went on into another level: the kept run's score is the one it had when the
// session left it, not the next scene's.
TEST_F(HeadlessReplayTest, ARunLeftForAnotherSceneKeepsItsOwnScore) {
    const std::string taps =
        std::string(TAPSTOP_SOURCE_DIR) + "/tests/data/taps/MenuToLevel02.taps";
    ASSERT_EQ(tapstop("--debug --seed 1 --seconds 32 --taps '" + taps + "' --trace '" + dir_ +
                      "/run.jsonl'"),
              0);
    // Stays -1 if the trace holds no score for Level_01, which the assertion below then reports.
    int level01Score = -1;
    std::string scene;
    std::ifstream trace(dir_ + "/run.jsonl");
    // Scene events say which level the following scores belong to. Each Level_01 score replaces
    // the one before, so the last one reached there remains, and scores of other scenes are passed
    // over.
    for (std::string line; std::getline(trace, line);) {
        const auto ev = nlohmann::json::parse(line);
        if (ev["ev"] == "scene")
            scene = ev["name"];
        else if (ev["ev"] == "score" && scene == "Level_01")
            level01Score = ev["score"];
    }
    ASSERT_GT(level01Score, 0) << "the scripted run scored in Level_01";
    const tapstop::ReplayOutcome outcome =
        tapstop::playReplayHeadless(tapstop::ReplayFile::load(replayOf("Level_01")));
    EXPECT_EQ(outcome.scene, "Level_01");
    EXPECT_EQ(outcome.score, level01Score);
    EXPECT_TRUE(outcome.gameOver);
    EXPECT_TRUE(outcome.debugTuned) << "the session ran in debug mode";
}

TEST_F(HeadlessReplayTest, BytesAreCheckedAsAFileIs) {
    ASSERT_EQ(tapstop("--scene Level_01 --seconds 3"), 0);
    const std::string bytes = slurp(replayOf("Level_01"));
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    EXPECT_EQ(tapstop::ReplayFile::parse(data, "").runScene, "Level_01");
    // Three bytes short, so the start of the file is still that of a real replay and only its end
    // is missing.
    data.resize(data.size() - 3);
    try {
        tapstop::ReplayFile::parse(data, "");
        // FAIL records the failure and returns, it does not throw, so the handler below sees only
        // the parser's own error.
        FAIL() << "a truncated replay was read";
    } catch (const platform::Error& e) {
        EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos) << e.what();
    }
}

} // namespace
