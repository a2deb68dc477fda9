/*
 * Plays each level with the real executable and nobody steering the traffic, and checks that it
 * crashes within 300 seconds but not in the first 8. playLeftAlone builds the command line, closes
 * the help dialog where a level opens with one, and returns the game's JSON report. The
 * parameterised test calls it once per seed, with one temporary folder per level.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "support/TempFolder.h"

namespace {

// Left alone, a level's traffic must crash, but never before the player has had time to look.
constexpr double kFairStartSeconds = 8.0;
constexpr int kSeeds = 3;

struct Level {
    const char* name;
    bool showsHelp; // the first three levels open with a help dialog that freezes the run
};
constexpr Level kLevels[] = {{"Level_01", true},  {"Level_02", true},  {"Level_03", true},
                             {"Level_04", false}, {"Level_05", false}, {"Level_06", false},
                             {"Level_07", false}};

// GoogleTest finds this by the argument's type and prints the level's name in failures rather than
// its raw bytes.
void PrintTo(const Level& level, std::ostream* out) {
    *out << level.name;
}

std::string binaryDir() {
    const char* dir = std::getenv("TAPSTOP_BINARY_DIR");
    return dir ? dir : ".";
}

// The real game, headless, with nothing tapped but the help's close button.
nlohmann::json playLeftAlone(const Level& level, int seed, const std::string& dir) {
    // Each seed gets a data folder of its own, so nothing saved by one run reaches the next.
    std::string args = std::string("--headless --scene ") + level.name + " --seed " +
                       std::to_string(seed) + " --seconds 300 --report --data-dir '" + dir +
                       "/data-" + std::to_string(seed) + "'";
    if (level.showsHelp) {
        const std::string taps = dir + "/close-help.taps";
        std::ofstream(taps) << "# the help dialog's close button at 1280x720\n2.0 780 185\n";
        args += " --taps '" + taps + "'";
    }
    const std::string out = dir + "/report.json";
    const int status = std::system(
        ("'" + binaryDir() + "/tapstop' " + args + " >'" + out + "' 2>/dev/null").c_str());
    // The ASSERT macros need a void function, so a failed run is noted and the code goes on.
    // Parsing an empty report then throws, which also fails the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args;
    std::ifstream in(out);
    return nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

class LevelBalanceTest : public ::testing::TestWithParam<Level> {};

TEST_P(LevelBalanceTest, LeftAloneTheTrafficCrashesButNotBeforeThePlayerCanAct) {
    tapstop::test::TempFolder dir("tapstop-balance");
    for (int seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const nlohmann::json report = playLeftAlone(GetParam(), seed, dir.path());
        EXPECT_EQ(report["gameOver"], true) << "five minutes with nobody tapping and no crash";
        EXPECT_GE(report["gameTime"].get<double>(), kFairStartSeconds)
            << "a crash before the player could act";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelBalanceTest, ::testing::ValuesIn(kLevels),
                         [](const auto& c) { return std::string(c.param.name); });

} // namespace
