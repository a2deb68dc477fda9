/*
 * Checks that the level list tool and the game read the same catalogue, by running both as
 * separate processes with and without an extra asset folder. run() puts that folder into
 * TAPSTOP_ASSETS, starts the program through the shell and returns its exit status and both output
 * streams. A fixture adds an eighth level, and a catalogue with a missing title has to stop both
 * programs with status 2.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "support/TempFolder.h"

namespace {

std::string binaryDir() {
    const char* dir = std::getenv("TAPSTOP_BINARY_DIR");
    return dir ? dir : ".";
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs a program of the build with `assets` in front of the game's own assets.
Outcome run(const std::string& assets, const std::string& command) {
    tapstop::test::TempFolder dir("tapstop-levels");
    const std::string out = dir.path() + "/out.txt";
    const std::string err = dir.path() + "/err.txt";
    // The opening quote is written here and the closing one is part of command, which lets options
    // follow the program: with /build as the folder, "tapstop' --headless" becomes
    // '/build/tapstop' --headless. An empty assets leaves TAPSTOP_ASSETS as the environment has
    // it.
    const std::string cmd = (assets.empty() ? "" : "TAPSTOP_ASSETS='" + assets + "' ") + "'" +
                            binaryDir() + "/" + command + " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(cmd.c_str());
    auto slurp = [](const std::string& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Both files are read into strings here, before dir is destroyed at the end of the function.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

const std::string kFixture = std::string(TAPSTOP_SOURCE_DIR) + "/tests/data/catalogue";
// Matched whole, tabs and order included, so a change to the game's catalogue has to be made here
// too.
const std::string kGameLevels = "Level_01\t0\tLevel 1\n"
                                "Level_02\t3000\tLevel 2\n"
                                "Level_03\t5000\tLevel 3\n"
                                "Level_04\t9000\tLevel 4\n"
                                "Level_05\t12000\tLevel 5\n"
                                "Level_06\t13000\tLevel 6\n"
                                "Level_07\t15000\tLevel 7\n";

// The tools take their level lists from tapstop_levels, so a catalogue entry is in all of them.
TEST(LevelListTest, TheToolsListIsTheCatalogueTheGameReads) {
    const Outcome game = run("", "tapstop_levels'");
    EXPECT_EQ(game.status, 0);
    EXPECT_EQ(game.out, kGameLevels);
    const Outcome extended = run(kFixture, "tapstop_levels'");
    EXPECT_EQ(extended.status, 0);
    EXPECT_EQ(extended.out, kGameLevels + "Level_08\t16000\tLevel 8\n");
}

TEST(LevelListTest, TheRunnerPlaysALevelThatOnlyTheCatalogueNames) {
    tapstop::test::TempFolder data("tapstop-levels-data");
    const Outcome level = run(kFixture, "tapstop' --headless --scene Level_08 --seconds 2 --report "
                                        "--data-dir '" +
                                            data.path() + "'");
    EXPECT_EQ(level.status, 0);
    // Searches the raw text, so it counts on a report written without spaces.
    EXPECT_NE(level.out.find("\"scene\":\"Level_08\""), std::string::npos) << level.out;
}

TEST(LevelListTest, ABrokenCatalogueStopsTheGameWithAClearError) {
    tapstop::test::TempFolder broken("tapstop-levels-broken");
    std::ofstream(broken.path() + "/levels.json") << R"({"levels": [{"name": "A"}]})";
    for (const char* command : {"tapstop_levels'", "tapstop' --headless --seconds 1"}) {
        SCOPED_TRACE(command);
        const Outcome r = run(broken.path(), command);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("levels.json: /levels/0/title: is missing"), std::string::npos)
            << r.err;
    }
}

} // namespace
