#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "runner/Options.h"
#include "runner/TapScript.h"
#include "platform/core/Error.h"

namespace {

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

std::string binaryDir() {
    const char* dir = std::getenv("TAPSTOP_BINARY_DIR");
    return dir ? dir : ".";
}

std::string tempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tapstop-run-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : "/tmp";
}

// Runs the real executable with the test data scenes in front of the game's own.
RunResult tapstop(const std::string& args) {
    static const std::string dir = tempDir();
    const std::string out = dir + "/out.txt";
    const std::string err = dir + "/err.txt";
    const std::string cmd = "TAPSTOP_ASSETS='" + std::string(TAPSTOP_SOURCE_DIR) + "/tests/data' '" + binaryDir() +
                            "/tapstop' --data-dir '" + dir + "/data' " + args + " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(cmd.c_str());
    auto slurp = [](const std::string& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

TEST(RunnerTest, HeadlessRunPrintsAReport) {
    const RunResult r = tapstop("--headless --scene Smoke --seconds 1 --seed 7 --report");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report["scene"], "Smoke");
    EXPECT_EQ(report["frames"], 30);
    EXPECT_NEAR(report["seconds"].get<double>(), 1.0, 1e-6);
    EXPECT_EQ(report["seed"], 7);
}

TEST(RunnerTest, BadScenesAndOptionsExitWithStatusTwoAndSayWhy) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"--headless --scene NoSuchScene", "Scene 'NoSuchScene' is not in the scene list"},
        {"--headless --scene Broken", "/objects/0/components/0/fieldOfVeiw: unknown field"},
        {"--headless --seconds soon", "option --seconds takes a number of seconds, not 'soon'"},
        {"--headless --frobnicate", "unknown option '--frobnicate'"},
        {"--headless --scene Smoke --taps /nonexistent/taps.txt", "/nonexistent/taps.txt: cannot be read"},
    };
    for (const Case& c : cases) {
        const RunResult r = tapstop(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n  stderr: " << r.err;
    }
}

TEST(RunnerTest, HelpListsTheOptions) {
    const RunResult r = tapstop("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--headless", "--scene", "--seconds", "--seed", "--data-dir", "--taps", "--autoplay",
                               "--trace", "--report", "--screenshot", "--at", "--size"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(TapScriptTest, ParsesSortsAndRejectsMalformedLinesByNumber) {
    const auto taps = tapstop::parseTapScript("# taps\n2.0 10 20\n\n0.5 640 360\n", "t.txt");
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0].time, 0.5);
    EXPECT_EQ(taps[1].position, glm::vec2(10, 20));
    try {
        tapstop::parseTapScript("1 2 3\n1 two 3\n", "t.txt");
        FAIL() << "a malformed line must be refused";
    } catch (const platform::Error& e) {
        EXPECT_NE(std::string(e.what()).find("t.txt:2:"), std::string::npos) << e.what();
    }
    EXPECT_THROW(tapstop::parseTapScript("1 2 3 4\n", "t.txt"), platform::Error);
}

TEST(OptionsTest, SizeAndNumbersAreChecked) {
    std::string error;
    auto o = tapstop::parseOptions({"--size", "800x600", "--seed", "42", "--screenshot", "a.png"}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->width, 800);
    EXPECT_EQ(o->height, 600);
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->screenshotAt, 1.0) << "a screenshot defaults to one second in";
    for (auto bad : {std::vector<std::string>{"--size", "800"}, {"--size", "10x10"}, {"--seed", "-1"}, {"--scene"}})
        EXPECT_FALSE(tapstop::parseOptions(bad, error)) << bad[0];
}

} // namespace
