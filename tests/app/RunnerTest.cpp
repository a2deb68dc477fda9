/*
 * Drives the game through its command line and judges it by exit status, printed report, error
 * text and JSON trace. The tapstop() helper builds a shell command, waits for the process and
 * returns its output; readTrace() then turns a trace file into events that a test walks in order.
 * Headless runs step time evenly, so exact counts can be expected, while the tests that need a
 * window's picture are skipped without a display and check less strictly. The option and tap
 * script parsers are also called directly, without a process.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Error.h"
#include "platform/prefs/Preferences.h"
#include "runner/Options.h"
#include "runner/TapScript.h"
#include "support/TempFolder.h"

namespace {

struct RunResult {
    // A process that did not exit normally gives -1, which cannot match an expected 0 or 2.
    int status;
    std::string out;
    std::string err;
};

std::string binaryDir() {
    const char* dir = std::getenv("TAPSTOP_BINARY_DIR");
    return dir ? dir : ".";
}

// A fresh folder for a test's files; every one is removed when the tests end.
std::string tempDir() {
    // The list is static, so folders outlive the test that asked for them and their paths stay
    // usable until the process ends; tapstop() depends on that for the folder it keeps.
    static std::vector<std::unique_ptr<tapstop::test::TempFolder>> folders;
    folders.push_back(std::make_unique<tapstop::test::TempFolder>("tapstop-run"));
    return folders.back()->path();
}

// Runs the real executable with the test data scenes in front of the game's own.
RunResult tapstop(const std::string& args) {
    // Made once for the whole process. Runs that give no --data-dir therefore share one store of
    // preferences and replays, and a test that depends on a fresh store must pass a folder of its
    // own.
    static const std::string dir = tempDir();
    const std::string out = dir + "/out.txt";
    const std::string err = dir + "/err.txt";
    // A window run reaches the system libraries behind SDL (D-Bus, the sound server's client),
    // which leave memory to the exit, some of it in libraries already unloaded by then: leak
    // reports there are not the game's. Headless runs keep the leak check.
    const bool window = args.find("--headless") == std::string::npos;
    // A data folder of its own unless the test gives one (an option may be given once).
    const std::string data =
        args.find("--data-dir") == std::string::npos ? "--data-dir '" + dir + "/data' " : "";
    // The variables in front of the command hold for that one process only. The output files are
    // reused by every run, so they are read into the result below before another run can overwrite
    // them.
    const std::string cmd = std::string(window ? "ASAN_OPTIONS=detect_leaks=0 " : "") +
                            "TAPSTOP_ASSETS='" + std::string(TAPSTOP_SOURCE_DIR) +
                            "/tests/data' '" + binaryDir() + "/tapstop' " + data + args + " >'" +
                            out + "' 2>'" + err + "'";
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
    // One second gives 30 frames because a headless run steps by 1/30 s.
    EXPECT_EQ(report["frames"], 30);
    EXPECT_NEAR(report["seconds"].get<double>(), 1.0, 1e-6);
    EXPECT_EQ(report["seed"], 7);
}

// A player meets new traffic at every start of the window; a headless run keeps seed 1 so
// scripts stay exact, and the drawn seed replays the run from its file.
TEST(RunnerTest, AWindowRunWithoutASeedDrawsAFreshOneThatItsReplayKeeps) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    const RunResult headless = tapstop("--headless --scene Smoke --seconds 0.1 --report");
    ASSERT_EQ(headless.status, 0) << headless.err;
    EXPECT_EQ(nlohmann::json::parse(headless.out)["seed"], 1);

    std::vector<nlohmann::json> reports;
    std::vector<std::string> dirs;
    for (int launch = 0; launch < 2; ++launch) {
        // Each launch gets its own folder: both runs write a Level_01.last file, and the second
        // would replace the one that is replayed below.
        dirs.push_back(tempDir());
        const RunResult r = tapstop("--scene Level_01 --seconds 1 --size 320x200 --report "
                                    "--autoplay --data-dir '" +
                                    dirs.back() + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        reports.push_back(nlohmann::json::parse(r.out));
    }
    EXPECT_NE(reports[0]["seed"], reports[1]["seed"]);
    EXPECT_NE(reports[0]["seed"], 1);

    const RunResult replay =
        tapstop("--headless --report --replay '" + dirs[0] + "/replays/Level_01.last.tapreplay'");
    ASSERT_EQ(replay.status, 0) << replay.err;
    const auto replayed = nlohmann::json::parse(replay.out);
    EXPECT_EQ(replayed["seed"], reports[0]["seed"]);
    // The window's run is replayed without a window, so the keys compared are ones that come from
    // the course of the game and not from the display.
    for (const char* key : {"frames", "gameTime", "spawned", "score"})
        EXPECT_EQ(replayed[key], reports[0][key]) << key;
}

// The engine is built beside the window's opening; the run must still be the engine's.
TEST(RunnerTest, AWindowRunPlaysTheSceneAndReportsItsFirstPicture) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    const RunResult r = tapstop("--scene Smoke --seconds 0.5 --size 320x200 --report");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report["activeScene"], "Smoke");
    // How many frames fit into half a second depends on the machine, so one is enough.
    EXPECT_GT(report["frames"].get<int>(), 0);
    EXPECT_GT(report["firstFrameMs"].get<double>(), 0.0);
}

// Each line is one JSON value; a line that is not makes parse() throw and fails the test. A file
// that cannot be opened gives no events at all, so a test that only loops over them needs another
// check that the run took place.
std::vector<nlohmann::json> readTrace(const std::string& path) {
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        events.push_back(nlohmann::json::parse(line));
    return events;
}

// TapRun: two lanes side by side along +z, and a camera straight above the start of lane 0, so a
// tap in the middle of the screen lands on a vehicle just placed there.
TEST(RunnerTest, ScriptedTapsStopAndReleaseAVehicleAndTheTraceTellsTheRun) {
    const std::string dir = tempDir();
    {
        // The stream closes at the end of this block, so the script is on disk before the game
        // reads it.
        std::ofstream taps(dir + "/taps.txt");
        taps << "# stop the car at the start of lane 0, then let it go\n0.1 640 360\n1.0 640 360\n";
    }
    const RunResult r = tapstop("--headless --scene TapRun --seconds 8 --seed 3 --report --taps '" +
                                dir + "/taps.txt' --trace '" + dir + "/run.jsonl'");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto events = readTrace(dir + "/run.jsonl");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0]["ev"], "scene");
    EXPECT_EQ(events[0]["name"], "TapRun");

    std::vector<nlohmann::json> touches, spawns, jobs, scores;
    std::map<int, std::vector<std::string>> statuses;
    std::map<int, int> laneOf;
    // Sorts the events by kind. statuses keeps each vehicle's whole history in order, and laneOf
    // later tells which vehicle stood under the tap.
    for (const auto& e : events) {
        ASSERT_TRUE(e.contains("t") && e.contains("frame")) << e;
        const std::string ev = e["ev"];
        if (ev == "touch")
            touches.push_back(e);
        else if (ev == "spawn") {
            spawns.push_back(e);
            laneOf[e["id"]] = e["lane"];
        } else if (ev == "job")
            jobs.push_back(e);
        else if (ev == "score")
            scores.push_back(e);
        else if (ev == "status")
            statuses[e["id"]].push_back(e["status"]);
    }
    ASSERT_GE(jobs.size(), 2u);
    EXPECT_EQ(jobs[0]["name"], "Double");
    const double wait = jobs[1]["wait"];
    EXPECT_GE(wait, 4.0);
    EXPECT_LE(wait, 6.0);

    ASSERT_GE(spawns.size(), 2u);
    EXPECT_NE(spawns[0]["lane"], spawns[1]["lane"]);
    // The first two vehicles are in different lanes, so one of them is in lane 0. If the first
    // spawn is there, it was the tapped one, otherwise the second was; other is whichever of the
    // two remains.
    const int tapped =
        laneOf[spawns[0]["id"]] == 0 ? spawns[0]["id"].get<int>() : spawns[1]["id"].get<int>();
    const int other =
        spawns[0]["id"] == tapped ? spawns[1]["id"].get<int>() : spawns[0]["id"].get<int>();
    // The first tap adds Stop and the second adds another Running. A tap that also reached the
    // other lane would lengthen the second history too.
    EXPECT_EQ(statuses[tapped], (std::vector<std::string>{"Running", "Stop", "Running", "Finish"}));
    EXPECT_EQ(statuses[other], (std::vector<std::string>{"Running", "Finish"}));

    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0]["x"], 640.0);
    EXPECT_EQ(touches[0]["y"], 360.0);
    // A tap is delivered in the first frame at or after its time. Due at 0.1 and with frames 1/30
    // s apart, it has to arrive before 0.1333; the 1e-9 allows for rounding in the frame times.
    EXPECT_GE(touches[0]["t"].get<double>(), 0.1 - 1e-9) << "not before its time";
    EXPECT_LT(touches[0]["t"].get<double>(), 0.1 + 1.0 / 30);

    ASSERT_GE(scores.size(), 2u);
    // The event carries the running total: each of these vehicles adds 100.
    EXPECT_EQ(scores[0]["score"], 100);
    EXPECT_EQ(scores[1]["score"], 200);

    const auto report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report["score"], scores.back()["score"]);
    EXPECT_EQ(report["gameOver"], false);
    EXPECT_EQ(report["crashes"], 0);
    EXPECT_EQ(report["spawned"], spawns.size());
    EXPECT_EQ(report["difficulty"], "Easy");
}

// The autoplayer keeps the first level going: a regression here means vehicles, spawning or taps
// changed under it.
TEST(RunnerTest, AutoplaySurvivesFiveMinutesOfTheFirstLevel) {
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        // The run is five seconds longer than the 300 s of game time asked for below, so game time
        // may lag a little behind.
        const RunResult r =
            tapstop("--headless --scene Level_01 --seconds 305 --autoplay --report --seed " +
                    std::to_string(seed));
        ASSERT_EQ(r.status, 0) << r.err;
        const auto report = nlohmann::json::parse(r.out);
        EXPECT_EQ(report["gameOver"], false);
        EXPECT_GE(report["gameTime"].get<double>(), 300.0);
        EXPECT_GT(report["score"].get<int>(), 10000);
    }
}

// The hazard fixtures played by the autoplayer: each saved chicken is worth exactly 1000, and
// the trains pass without wrecking anything.
TEST(RunnerTest, AutoplayTracesTheHazardsItLetsThrough) {
    for (const char* scene : {"HazardsChicken", "HazardsRailway"}) {
        SCOPED_TRACE(scene);
        const std::string dir = tempDir();
        const RunResult r =
            tapstop(std::string("--headless --seconds 60 --seed 4 --autoplay ") +
                    "--report --scene " + scene + " --trace '" + dir + "/run.jsonl'");
        ASSERT_EQ(r.status, 0) << r.err;
        std::map<std::string, int> hazards;
        // score holds the total before the current event, and last names the event just before it.
        // With 300 points and last at "chicken saved", the next score must read 1300; after
        // anything else it must read 400.
        int score = 0;
        std::string last;
        for (const auto& e : readTrace(dir + "/run.jsonl")) {
            if (e["ev"] == "chicken" || e["ev"] == "train")
                ++hazards[e["ev"].get<std::string>() + " " + e["event"].get<std::string>()];
            if (e["ev"] == "score") {
                EXPECT_EQ(e["score"].get<int>() - score, last == "chicken saved" ? 1000 : 100);
                score = e["score"];
            }
            // Updated after the score check, which needs the previous event. A chicken's entry
            // also carries what happened to it, so a dead one cannot pass for a saved one.
            last = e["ev"] == "chicken" ? "chicken " + e["event"].get<std::string>()
                                        : e["ev"].get<std::string>();
        }
        const auto report = nlohmann::json::parse(r.out);
        EXPECT_EQ(report["crashes"], 0);
        EXPECT_EQ(report["score"], score);
        if (std::string(scene) == "HazardsChicken") {
            EXPECT_GE(hazards["chicken saved"], 5);
            // A key that never came up reads as 0, because operator[] creates it.
            EXPECT_EQ(hazards["chicken dead"], 0);
        } else {
            EXPECT_GE(hazards["train clear"], 5);
        }
    }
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
        {"--headless --scene Smoke --taps /nonexistent/taps.txt",
         "/nonexistent/taps.txt: cannot be read"},
        // The window opens while the scene is read; a bad scene is still the answer, display or
        // not.
        {"--scene NoSuchScene --seconds 0.5", "Scene 'NoSuchScene' is not in the scene list"},
    };
    // The message may stand anywhere in stderr, since other text can surround it. The arguments
    // are part of each failure text because all cases share these two checks.
    for (const Case& c : cases) {
        const RunResult r = tapstop(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n  stderr: " << r.err;
    }
}

TEST(RunnerTest, DebugOptionStoresTheDebugKeyForLaterRuns) {
    const std::string dir = tempDir();
    const std::string data = "--data-dir '" + dir + "' ";
    const std::string run = "--headless --scene Smoke --seconds 0.1";
    // Three runs share one folder: the first shows that a plain run does not store the key, and
    // the third that a later plain run leaves it in place.
    ASSERT_EQ(tapstop(data + run).status, 0);
    // The Preferences object is a temporary, so it is gone before the next process opens the same
    // database.
    EXPECT_FALSE(platform::Preferences(dir + "/tapstop.sqlite").hasKey("DebugDialogUnlock"));
    ASSERT_EQ(tapstop(data + run + " --debug").status, 0);
    ASSERT_EQ(tapstop(data + run).status, 0);
    EXPECT_TRUE(platform::Preferences(dir + "/tapstop.sqlite").hasKey("DebugDialogUnlock"));
}

// A run through the menu, scripted by a file of taps under tests/data/taps, in a fresh data
// folder; the trace's events of the named kinds, in order.
struct MenuRun {
    RunResult result;
    std::vector<nlohmann::json> events;
    // Lists one field of the events of one kind, in trace order. Every event of that kind must
    // have the field as a string, because a const json does not add missing keys and get() throws
    // on another type.
    std::vector<std::string> of(const std::string& ev, const std::string& field) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e["ev"] == ev)
                out.push_back(e[field].get<std::string>());
        return out;
    }
};
// The run gets its own data folder, so preferences stored by another test cannot change what the
// scripted taps meet. The trace is read even if the run failed, which is why callers check
// result.status before they look at the events.
MenuRun runMenuScript(const std::string& script, const std::string& extra, double seconds) {
    const std::string dir = tempDir();
    const std::string taps = std::string(TAPSTOP_SOURCE_DIR) + "/tests/data/taps/" + script;
    MenuRun run;
    run.result = tapstop("--headless --seed 1 --seconds " + std::to_string(seconds) +
                         " --report --data-dir '" + dir + "' --taps '" + taps + "' --trace '" +
                         dir + "/run.jsonl' " + extra);
    run.events = readTrace(dir + "/run.jsonl");
    return run;
}

TEST(RunnerTest, WithNoSceneGivenTheGameOpensTheMainMenuWithTrafficBehindIt) {
    const std::string dir = tempDir();
    const RunResult r = tapstop("--headless --seconds 2 --report --data-dir '" + dir + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report["scene"], "MainMenu");
    EXPECT_GT(report["spawned"], 0) << "the demo traffic";
    EXPECT_EQ(report["gameOver"], false);
}

// Menu, carousel, Level_01, a crash, the game-over dialog's chooser and another open level.
TEST(RunnerTest, AScriptedPlayerGoesThroughTheCarouselIntoALevelAndThroughTheChooserIntoAnother) {
    // The script needs --debug because it goes on to Level_02 after a single run of the first
    // level, and debug mode opens every level in the menu.
    const MenuRun run = runMenuScript("MenuToLevel02.taps", "--debug", 32);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.of("scene", "name"),
              (std::vector<std::string>{"MainMenu", "Level_01", "Level_02"}));
    EXPECT_EQ(run.of("menu", "dialog"),
              (std::vector<std::string>{"MainMenuDialog", "Levels", "LoadingDialog", "Levels"}))
        << "main dialog, carousel, loading dialog, then the level's chooser";
    // Merges scenes, finished loads and the game over into one list, to check their order against
    // each other. Load events below a progress of 1.0 are left out, since their number is not what
    // is tested; the && reads progress only from a load event.
    std::vector<std::string> order;
    for (const auto& e : run.events)
        if (e["ev"] == "scene" || e["ev"] == "game_over" ||
            (e["ev"] == "load" && e["progress"] == 1.0))
            order.push_back(e["ev"] == "scene"  ? "scene " + e["name"].get<std::string>()
                            : e["ev"] == "load" ? "full bar " + e["scene"].get<std::string>()
                                                : "game over");
    EXPECT_EQ(order,
              (std::vector<std::string>{"scene MainMenu", "full bar Level_01", "scene Level_01",
                                        "game over", "full bar Level_02", "scene Level_02"}));
    const auto report = nlohmann::json::parse(run.result.out);
    EXPECT_EQ(report["activeScene"], "Level_02");
    EXPECT_EQ(report["gameOver"], false) << "a new run in the new level";
}

TEST(RunnerTest, TheGameOverDialogLeadsBackToTheMenu) {
    const MenuRun run = runMenuScript("MenuToLevel01AndBack.taps", "", 29);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.of("scene", "name"),
              (std::vector<std::string>{"MainMenu", "Level_01", "MainMenu"}));
    EXPECT_EQ(run.of("menu", "dialog").back(), "MainMenuDialog");
    EXPECT_EQ(nlohmann::json::parse(run.result.out)["activeScene"], "MainMenu");
}

TEST(RunnerTest, HelpListsTheOptions) {
    const RunResult r = tapstop("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* option :
         {"--headless", "--scene", "--seconds", "--seed", "--data-dir", "--taps", "--autoplay",
          "--trace", "--report", "--screenshot", "--at", "--size", "--debug"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_NE(r.out.find("counted from the bottom left"), std::string::npos) << r.out;
}

TEST(TapScriptTest, ParsesSortsAndRejectsMalformedLinesByNumber) {
    // The later tap comes first in the text, with a comment and an empty line around it; the
    // result has just two taps, with 0.5 in front.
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
    // Four numbers, a negative time, and positions a float cannot hold: 1e39 fits a double but
    // lies beyond the float limit of about 3.4e38. The 3e38 below is just inside and must pass.
    for (const char* bad : {"1 2 3 4\n", "-1 2 3\n", "1 1e39 3\n", "1 2 -1e300\n", "1 2 inf\n"})
        EXPECT_THROW(tapstop::parseTapScript(bad, "t.txt"), platform::Error) << bad;
    EXPECT_EQ(tapstop::parseTapScript("1 -3e38 3e38\n", "t.txt")[0].position,
              glm::vec2(-3e38f, 3e38f));
}

TEST(OptionsTest, SizeAndNumbersAreChecked) {
    std::string error;
    auto o = tapstop::parseOptions({"--size", "800x600", "--seed", "42", "--screenshot", "a.png"},
                                   error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->width, 800);
    EXPECT_EQ(o->height, 600);
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->screenshotAt, 1.0) << "a screenshot defaults to one second in";
    // In turn: no height, a size that is well formed but too small, a negative seed, and an option
    // whose value is missing.
    for (auto bad : {std::vector<std::string>{"--size", "800"},
                     {"--size", "10x10"},
                     {"--seed", "-1"},
                     {"--scene"}})
        EXPECT_FALSE(tapstop::parseOptions(bad, error)) << bad[0];
}

TEST(OptionsTest, RepeatedAndUnpairedOptionsAreRefusedByName) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--seed", "1", "--seed", "2"}, "option --seed is given twice"},
        {{"--headless", "--headless"}, "option --headless is given twice"},
        {{"--at", "2"}, "option --at times the screenshot: it needs --screenshot FILE"},
        {{"--replay", "r.tapreplay", "--seconds", "5"}, "--replay plays a recorded run"},
        {{"--seconds", "abc"}, "option --seconds takes a number of seconds, not 'abc'"},
        {{"--bogus"}, "unknown option '--bogus' (see --help)"},
    };
    // Only the start of the error is compared, so a message may go on after the text listed here.
    for (const auto& [args, message] : cases) {
        std::string error;
        EXPECT_FALSE(tapstop::parseOptions(args, error)) << args[0];
        EXPECT_EQ(error.substr(0, message.size()), message);
    }
    // The counterpart of the refused --at above: with --screenshot beside it the same option is
    // accepted.
    std::string error;
    EXPECT_TRUE(tapstop::parseOptions({"--screenshot", "a.png", "--at", "2"}, error)) << error;
}

// A tool reads a few of the runner's rows, with the same checks, and keeps its own defaults.
TEST(OptionsTest, AToolTakesSomeRowsAndItsOwnArguments) {
    tapstop::Options o;
    // Set before parsing and never given as an argument, so it must still be 6 afterwards; a
    // parser that first reset its target would lose it.
    o.seconds = 6;
    std::vector<std::string> positional;
    std::string error;
    ASSERT_TRUE(tapstop::parseSomeOptions({"out", "--size", "424x280", "Level_02"},
                                          {"--size", "--seconds"}, o, positional, error))
        << error;
    EXPECT_EQ(positional, (std::vector<std::string>{"out", "Level_02"}));
    EXPECT_EQ(o.width, 424);
    EXPECT_EQ(o.seconds, 6);
    // The first list fails on its value, the second because --seed, though the runner knows it, is
    // not among the rows this tool allows.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"out", "--seconds", "abc"}, {"out", "--seed", "3"}}) {
        positional.clear();
        EXPECT_FALSE(tapstop::parseSomeOptions(bad, {"--size", "--seconds"}, o, positional, error))
            << bad[1];
    }
    const std::string lines = tapstop::optionLines({"--size", "--seconds"});
    EXPECT_NE(lines.find("--size WxH"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("--seed"), std::string::npos) << lines;
}

// VehiclesEmergency: the first level's crossing with ambulances and police cars in the vehicle
// list, front sensors switched on (the cars' restart after 3 s, so that restarts come often) and
// a no-stop zone over the crossing.
TEST(RunnerTest, EmergencyVehiclesAndFrontSensorsPlayOutInTheTrace) {
    const std::string dir = tempDir();
    const RunResult r = tapstop("--headless --scene VehiclesEmergency --seconds 150 --seed 3 "
                                "--autoplay --report --trace '" +
                                dir + "/trace.jsonl'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["crashes"], 0);

    const std::vector<nlohmann::json> trace = readTrace(dir + "/trace.jsonl");
    // Frames in which a sensor stopped or restarted each vehicle.
    std::set<std::pair<int, int>> sensorFrames;
    // A separate pass over the whole trace, so that the check below works whether the sensor event
    // of a frame comes before or after its status event.
    for (const nlohmann::json& e : trace)
        if (e["ev"] == "sensor")
            sensorFrames.insert({e["id"].get<int>(), e["frame"].get<int>()});
    std::map<int, std::string> poolOf, lastStatus;
    int driving = 0, sirensOn = 0, sirensOff = 0, armed = 0, disarmed = 0;
    for (const nlohmann::json& e : trace) {
        const std::string ev = e["ev"];
        const int id = e.value("id", 0);
        // Worked out before the spawn branch fills poolOf, so it does not yet cover a vehicle that
        // is just being spawned; that branch looks at the pool again itself.
        const bool emergency = poolOf[id] == "Ambulance" || poolOf[id] == "Police";
        if (ev == "spawn") {
            poolOf[id] = e["pool"];
            if (poolOf[id] == "Ambulance" || poolOf[id] == "Police") {
                // driving counts the emergency vehicles on the road: it must be 0 before each of
                // their spawns, and Finish or Crash takes one off again.
                EXPECT_EQ(driving++, 0) << "a second emergency vehicle at " << e["t"];
            }
        } else if (ev == "siren") {
            ++(e["on"] ? sirensOn : sirensOff);
        } else if (ev == "sensor") {
            ++(e["armed"] ? armed : disarmed);
        } else if (ev == "status") {
            const std::string status = e["status"];
            if (emergency && (status == "Finish" || status == "Crash"))
                --driving;
            // Only its sensor stops or restarts one; a tap never does.
            if (emergency &&
                (status == "Stop" || (status == "Running" && lastStatus[id] == "Stop"))) {
                // If vehicle 12 goes from Stop to Running in frame 900, the pair 12 and 900 must
                // be in sensorFrames. A vehicle's first Running is not a restart, as no Stop came
                // before it.
                EXPECT_TRUE(sensorFrames.count({id, e["frame"].get<int>()}))
                    << "an emergency vehicle's " << status << " at " << e["t"];
            }
            lastStatus[id] = status;
        }
    }
    EXPECT_GE(sirensOn, 5);
    // The run may end while a siren still sounds: with 5 switched on, 4 switched off are enough.
    EXPECT_GE(sirensOff, sirensOn - 1) << "every siren but the last one's stops";
    EXPECT_GT(armed, 0);
    EXPECT_GT(disarmed, 0);
}

} // namespace
