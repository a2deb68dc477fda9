/*
 * Takes a player's level through the real executable: making the file, checking it, playing it,
 * replaying it and editing it. Commands run inside a temporary folder whose data subfolder keeps
 * levels, replays and best scores from one command to the next, so the order of steps within a
 * test matters. The scene name is made from a hash of the file's content, so sceneOf() has to be
 * called again after an edit.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "platform/core/ContentHash.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A player's level from making it to playing it, by the real executable on a data folder of its
// own.
class PlayerLevelRunTest : public ::testing::Test {
protected:
    struct Result {
        int status;
        std::string out;
        std::string err;
    };
    // The cd lets args and the expected messages use short paths such as data/levels/Mine.json. It
    // also means that a relative TAPSTOP_BINARY_DIR would be looked up from dir_, so it has to be
    // absolute.
    Result tapstop(const std::string& args) const {
        const char* bin = std::getenv("TAPSTOP_BINARY_DIR");
        const std::string cmd = "cd '" + dir_ + "' && '" + std::string(bin ? bin : ".") +
                                "/tapstop' " + args + " >out.txt 2>err.txt";
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir_ + "/out.txt"),
                slurp(dir_ + "/err.txt")};
    }
    std::string levelPath(const std::string& name) const {
        return dir_ + "/data/levels/" + name + ".json";
    }
    // Hashes the bytes on disk at the moment of the call, so even added white space gives another
    // name.
    std::string sceneOf(const std::string& name) const {
        return "Player_" + platform::contentHash(slurp(levelPath(name)));
    }
    // For runs that should succeed; a failed one is recorded as a test failure and gives a null
    // value, as there is no report to parse.
    json report(const std::string& args) const {
        const Result r = tapstop("--headless --data-dir data --report " + args);
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        return r.status == 0 ? json::parse(r.out) : json();
    }

    tapstop::test::TempFolder folder_{"tapstop-player-level"};
    const std::string dir_ = folder_.path();
};

TEST_F(PlayerLevelRunTest, ANewLevelChecksAndIsNeverWrittenOver) {
    const Result made = tapstop("--new-level Mine --data-dir data");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "data/levels/Mine.json\n");
    EXPECT_EQ(json::parse(slurp(levelPath("Mine")))["title"], "Mine");

    const Result checked = tapstop("--check-level data/levels/Mine.json");
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find("data/levels/Mine.json: loads"), std::string::npos);

    { std::ofstream(levelPath("Mine"), std::ios::app) << " "; }
    // The added space keeps the JSON valid but makes the file differ from a fresh one, so the
    // comparison at the end would notice if a refused command wrote it anew.
    const std::string edited = slurp(levelPath("Mine"));
    const std::pair<std::string, std::string> refused[] = {
        {"--new-level Mine --data-dir data", "is there already; nothing was written over it"},
        {"--new-level ../Mine --data-dir data", "--new-level takes a name of 1 to 40 letters"},
        {"--new-level Mine --seed 2", "take only --data-dir beside them"},
        {"--check-level data/levels/Mine.json --headless", "take only --data-dir beside them"},
    };
    for (const auto& [args, message] : refused) {
        const Result r = tapstop(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find(message), std::string::npos) << args << ": " << r.err;
    }
    EXPECT_EQ(slurp(levelPath("Mine")), edited);
}

TEST_F(PlayerLevelRunTest, CheckingABrokenFileListsEachProblemWithItsPathAndExits2) {
    ASSERT_EQ(tapstop("--new-level Broken --data-dir data").status, 0);
    json level = json::parse(slurp(levelPath("Broken")));
    level["scenery"][0]["template"] = "Castle";
    level["pools"][1] = json::object();
    std::ofstream(levelPath("Broken")) << level.dump(1);

    const Result r = tapstop("--check-level data/levels/Broken.json");
    EXPECT_EQ(r.status, 2);
    // Two things are wrong in the file, yet the whole output is the pool's line: the template is
    // reported in the second check, once the pool names a vehicle. The path counts from 0, so
    // /pools/1 is the second pool.
    EXPECT_EQ(r.out, "data/levels/Broken.json: /pools/1: the pool names no vehicle: add "
                     "\"vehicle\": Car, Taxi, Ambulance or Police\n");
    level["pools"][1] = {{"vehicle", "Taxi"}};
    std::ofstream(levelPath("Broken")) << level.dump(1);
    EXPECT_NE(tapstop("--check-level data/levels/Broken.json")
                  .out.find("data/levels/Broken.json: /scenery/0/template: unknown template "
                            "\"Castle\""),
              std::string::npos);
}

TEST_F(PlayerLevelRunTest, APlayerLevelPlaysWithTheAutoplayerAndItsReplayReplays) {
    ASSERT_EQ(tapstop("--new-level Mine --data-dir data").status, 0);
    // A broken level beside it stays out, with its problem in the log, and stops nothing.
    fs::create_directories(dir_ + "/data/levels");
    std::ofstream(levelPath("Broken")) << R"({"version": 1})";
    const std::string scene = sceneOf("Mine");

    const Result run = tapstop("--headless --data-dir data --report --autoplay --seconds 120 "
                               "--seed 3 --scene " +
                               scene);
    ASSERT_EQ(run.status, 0) << run.err;
    const json played = json::parse(run.out);
    EXPECT_EQ(played["activeScene"], scene);
    EXPECT_GT(played["score"].get<int>(), 1000);
    EXPECT_FALSE(played["gameOver"].get<bool>());
    EXPECT_NE(run.err.find("Broken.json: /: \"title\" is missing"), std::string::npos) << run.err;

    const std::string replay = dir_ + "/data/replays/" + scene + ".last.tapreplay";
    ASSERT_TRUE(fs::exists(replay));
    // The whole report has to match, not just the score.
    EXPECT_EQ(report("--replay '" + replay + "'"), played);
    EXPECT_EQ(report("--scene Level_01 --seconds 5")["activeScene"], "Level_01");
}

TEST_F(PlayerLevelRunTest, AnEditedFileIsANewLevelAndTheOldBestWaitsUnderTheOldHash) {
    ASSERT_EQ(tapstop("--new-level Mine --data-dir data").status, 0);
    json level = json::parse(slurp(levelPath("Mine")));
    level["waves"] = {{"difficulty", "VeryHard"}};
    std::ofstream(levelPath("Mine")) << level.dump(1);
    // Kept byte for byte, because writing it back later must give the same hash.
    const std::string original = slurp(levelPath("Mine"));
    const std::string scene = sceneOf("Mine");

    // Left alone, the traffic crashes sooner or later; the first seed that does sets a best.
    json crashed = json::object();
    // value() falls back to false while the key is missing, as in the empty object before the
    // first run. At most ten seeds are tried.
    for (int seed = 1; seed <= 10 && !crashed.value("newBest", false); ++seed)
        crashed = report("--seconds 90 --seed " + std::to_string(seed) + " --scene " + scene);
    ASSERT_TRUE(crashed.value("newBest", false)) << "no seed crashed with a score";
    const int best = crashed["best"].get<int>();

    // One more newline leaves the JSON's meaning alone but changes the hash, so this is a new
    // scene with a best of 0.
    std::ofstream(levelPath("Mine")) << original << "\n";
    const std::string editedScene = sceneOf("Mine");
    ASSERT_NE(editedScene, scene);
    EXPECT_EQ(report("--seconds 1 --scene " + editedScene)["best"], 0);
    // Calls tapstop() directly, since report() expects status 0.
    EXPECT_EQ(tapstop("--headless --data-dir data --seconds 1 --scene " + scene).status, 2)
        << "the old content is no level while the file is edited";

    std::ofstream(levelPath("Mine")) << original;
    // The best stayed under the old scene name while the file was edited, so the restored content
    // finds it again.
    EXPECT_EQ(report("--seconds 1 --scene " + scene)["best"], best);
}

} // namespace
