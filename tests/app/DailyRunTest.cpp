/*
 * Runs the real executable headless through the shell and judges it by exit status, output, trace
 * and replay files. The runs of one test share a data folder, so stored bests, replays and the
 * help already seen carry over from one to the next, and the order of the runs matters. Each test
 * has a folder of its own and so starts from nothing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "levels/DailyChallenge.h"
#include "runner/ReplayFile.h"
#include "support/TempFolder.h"

namespace {

// One finished run; status is -1 when the shell did not exit normally.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

std::string slurp(const std::string& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The runner's --daily and the menu's entry, as a player and a test meet them.
class DailyRunTest : public ::testing::Test {
protected:
    // Both output streams go to files in the test's folder, which each call overwrites; that is
    // why their text is copied into the result at once.
    RunResult tapstop(const std::string& args) const {
        const char* bin = std::getenv("TAPSTOP_BINARY_DIR");
        const std::string cmd = "'" + std::string(bin ? bin : ".") + "/tapstop' --headless " +
                                args + " --data-dir '" + dir_ + "/data' >'" + dir_ +
                                "/out.txt' 2>'" + dir_ + "/err.txt'";
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir_ + "/out.txt"),
                slurp(dir_ + "/err.txt")};
    }
    // A failed run is reported here and gives a null value, since its output may not parse as
    // JSON.
    nlohmann::json report(const std::string& args) const {
        const RunResult r = tapstop(args + " --report");
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        return r.status == 0 ? nlohmann::json::parse(r.out) : nlohmann::json();
    }
    std::string replays() const { return dir_ + "/data/replays/"; }

    tapstop::test::TempFolder folder_{"tapstop-daily"};
    const std::string dir_ = folder_.path();
};

TEST_F(DailyRunTest, ADayIsTheSameRunEveryTimeAndAnotherDayIsNot) {
    // Past the first visit's help, which holds the first run.
    ASSERT_EQ(tapstop("--scene Level_01 --seconds 5 --autoplay").status, 0);
    const nlohmann::json a = report("--daily 2027-01-04 --seconds 45");
    const nlohmann::json again = report("--daily 2027-01-04 --seconds 45");
    const nlohmann::json other = report("--daily 2027-01-05 --seconds 45");
    // The predicate accepts index 0 alone, and the runner has to arrive at the same level as this
    // direct call.
    EXPECT_EQ(a["scene"], DailyChallenge::of("2027-01-04", [](int i) { return i == 0; }).level);
    EXPECT_EQ(a["seed"].get<std::uint64_t>(), DailyChallenge::seedOf("2027-01-04"));
    nlohmann::json left = a, right = again;
    // Only the stored best may differ: the second run meets the first one's.
    for (nlohmann::json* r : {&left, &right}) {
        r->erase("best");
        r->erase("newBest");
    }
    EXPECT_EQ(left, right);
    EXPECT_NE(other["seed"], a["seed"]);
    // Packs both counts into one number, so a difference in either is enough: 12 spawned with a
    // score of 5 gives 1200005. The two cannot run together while the score stays below 100000.
    EXPECT_NE(other["spawned"].get<int>() * 100000 + other["score"].get<int>(),
              a["spawned"].get<int>() * 100000 + a["score"].get<int>())
        << "two days, two different traffics";
}

TEST_F(DailyRunTest, TheDaysBestIsKeptApartAndItsReplayPlaysTheSameRun) {
    ASSERT_EQ(tapstop("--scene Level_01 --seconds 5 --autoplay").status, 0);
    // Left alone the traffic crashes; the game over keeps the day's best.
    const RunResult run =
        tapstop("--daily 2027-01-04 --seconds 90 --report --trace '" + dir_ + "/run.jsonl'");
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json r = nlohmann::json::parse(run.out);
    // The checks on the stored best below depend on the run having ended in a game over.
    ASSERT_TRUE(r["gameOver"].get<bool>());
    EXPECT_TRUE(r["newBest"].get<bool>());
    const std::string best = replays() + "daily-2027-01-04.best.tapreplay";
    ASSERT_TRUE(std::filesystem::exists(best));
    EXPECT_FALSE(std::filesystem::exists(replays() + "Level_01.best.tapreplay"))
        << "a daily run is not the level's best";
    const std::string trace = slurp(dir_ + "/run.jsonl");
    EXPECT_NE(trace.find("\"ev\":\"daily\""), std::string::npos);

    // The replay uses the same data folder, where the day's best is already stored, and must still
    // give the first run's whole report, newBest included, and the same trace byte for byte.
    const RunResult replay =
        tapstop("--replay '" + best + "' --report --trace '" + dir_ + "/replay.jsonl'");
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(nlohmann::json::parse(replay.out), r);
    EXPECT_EQ(slurp(dir_ + "/replay.jsonl"), trace);

    // A later ordinary start of the level is no daily run.
    const RunResult plain =
        tapstop("--scene Level_01 --seconds 3 --trace '" + dir_ + "/plain.jsonl'");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(slurp(dir_ + "/plain.jsonl").find("\"ev\":\"daily\""), std::string::npos);
}

TEST_F(DailyRunTest, TheMenusEntryStartsTodaysRunAndItsReplayKeepsTheDayItWasPlayed) {
    // OK on the name prompt, then the main dialog's "Daily challenge" (1280x720).
    { std::ofstream(dir_ + "/daily.taps") << "0.5 770 210\n1.5 640 524\n"; }
    const RunResult run =
        tapstop("--seconds 12 --taps '" + dir_ + "/daily.taps' --trace '" + dir_ + "/run.jsonl'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string trace = slurp(dir_ + "/run.jsonl");
    const auto at = trace.find("\"ev\":\"daily\"");
    ASSERT_NE(at, std::string::npos) << "the entry started no daily run";
    // Cuts the event's own line out of the trace: back to the newline before the match, then on to
    // the next one. If the event is on the first line, rfind gives npos, and npos + 1 wraps to 0,
    // the start of the text.
    const std::string line = trace.substr(trace.rfind('\n', at) + 1);
    const nlohmann::json daily = nlohmann::json::parse(line.substr(0, line.find('\n')));
    // The day is whatever today is, so only its form can be checked here.
    ASSERT_TRUE(DailyChallenge::parseDate(daily["date"].get<std::string>()));

    // Replayed on another day (any later one), the session still finds the day it was played.
    const std::string last = replays() + daily["level"].get<std::string>() + ".last.tapreplay";
    ASSERT_TRUE(std::filesystem::exists(last));
    const tapstop::ReplayFile file = tapstop::ReplayFile::load(last);
    // The tap that starts the daily run comes 1.5 s into the session, so the date is worked out
    // for that moment and not for the session's start.
    EXPECT_EQ(DailyChallenge::dateAt(file.utcAtClockZero + 1.5), daily["date"])
        << "the file keeps the calendar time the session saw";
    const RunResult replay = tapstop("--replay '" + last + "' --trace '" + dir_ + "/replay.jsonl'");
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(slurp(dir_ + "/replay.jsonl"), trace);
}

// 2027 is no leap year, so its 29 February has the right form but is no date. A clashing --seed is
// answered with the same message as a clashing --scene. Status 2 is expected for each refusal.
TEST_F(DailyRunTest, BadDatesAndClashingOptionsAreRefused) {
    const std::pair<std::string, std::string> cases[] = {
        {"--daily 2027-02-29", "takes a date YYYY-MM-DD"},
        {"--daily tomorrow", "takes a date YYYY-MM-DD"},
        {"--daily 2027-01-04 --scene Level_02", "does not go with --scene"},
        {"--daily 2027-01-04 --seed 4", "does not go with --scene"},
    };
    for (const auto& [args, message] : cases) {
        const RunResult r = tapstop(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find(message), std::string::npos) << args << ": " << r.err;
    }
}

} // namespace
