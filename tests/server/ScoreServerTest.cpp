/*
 * Runs the server as a process of its own and talks to it over HTTP, from registering a player to
 * reading the board. One recorded run serves the whole suite; tests change copies of it with
 * ReplayForge, which makes sizes and checksum fit again, so the server has to judge the contents.
 * A new run is answered with 202 and judged later, so tests poll for the verdict before they rely
 * on it. A test has its own folder for database and log, and a second server started in it carries
 * on with the same queue.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RecordedRun.h"
#include "ReplayForge.h"
#include "ScoreClient.h"
#include "ServerProcess.h"
#include "platform/core/Error.h"
#include "runner/HeadlessReplay.h"
#include "runner/ReplayFile.h"
#include "support/TempFolder.h"

namespace {

using tapstop::test::ReplayForge;
using tapstop::test::ScoreClient;
using tapstop::test::ServerProcess;

// The same run with a stored value no level reads: other bytes, the same play and score.
std::string variant(const std::string& replay, int n) {
    ReplayForge forge(replay);
    forge.header()["prefs"].push_back({{"k", "ServerTestVariant"}, {"i", n}});
    return forge.bytes();
}

class ScoreServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Recorded once, before the first test. The tests share it, so they change copies made
        // from its bytes.
        run_ = new tapstop::test::RecordedRun(tapstop::test::recordRun("Level_01", 20, 3));
    }
    static void TearDownTestSuite() { delete run_; }
    // A fatal failure here keeps the test's body from running with a score of -1, which means that
    // the runner failed.
    void SetUp() override { ASSERT_GT(run_->score, 0) << "the runner recorded a run that scores"; }

    // Limits far above what a test asks for, unless it gives its own (the last one given counts).
    std::unique_ptr<ServerProcess> start(const std::vector<std::string>& extra = {}) {
        // The database path is the same for each start within a test, so a second server finds the
        // first one's players and queued runs.
        std::vector<std::string> args = {"--database",     "sqlite:" + dir_ + "/scores.sqlite",
                                         "--address-rate", "100000",
                                         "--player-rate",  "100000"};
        // Must stay behind the defaults, or they would override a test's own limits.
        args.insert(args.end(), extra.begin(), extra.end());
        auto server = std::make_unique<ServerProcess>(args, log());
        EXPECT_TRUE(server->started()) << tapstop::test::readFile(log());
        return server;
    }
    std::string log() const { return dir_ + "/server.log"; }

    static tapstop::test::RecordedRun* run_;
    tapstop::test::TempFolder folder_{"tapstop-score-server"};
    // Initialised from folder_, so it has to be declared after it.
    const std::string dir_ = folder_.path();
};

tapstop::test::RecordedRun* ScoreServerTest::run_ = nullptr;

TEST_F(ScoreServerTest, AVerifiedRunIsRankedAndItsReplayServed) {
    auto server = start();
    ScoreClient client(server->port());
    const auto [ann, annToken] = client.registerPlayer("Ann");
    const auto [bob, bobToken] = client.registerPlayer("Bob");
    ASSERT_FALSE(annToken.empty());
    EXPECT_EQ(annToken.size(), 64u) << "256 bits in hex";

    const auto first = client.submit(annToken, run_->score, run_->replay);
    // 202 says that the run is queued, not that it is good: the verdict has to be waited for.
    ASSERT_EQ(first.status, 202) << first.raw;
    const std::string annRun = first.body["id"];
    const auto verdict = client.verdict(annRun);
    EXPECT_EQ(verdict["state"], "accepted") << verdict.dump();
    EXPECT_EQ(verdict["level"], "Level_01");
    EXPECT_EQ(verdict["score"], run_->score);

    // The same score later ranks below.
    const auto second = client.submit(bobToken, run_->score, variant(run_->replay, 1));
    // Different bytes make this a new run, hence 202; the unchanged replay would be answered with
    // Ann's run.
    ASSERT_EQ(second.status, 202) << second.raw;
    const std::string bobRun = second.body["id"];
    // The board ranks verified runs, so this wait comes before it is read.
    ASSERT_EQ(client.verdict(bobRun)["state"], "accepted");

    const auto board = client.get("/v1/boards/Level_01?limit=5&around=" + bob);
    ASSERT_EQ(board.status, 200) << board.raw;
    EXPECT_EQ(board.body["level"], "Level_01");
    const auto& entries = board.body["entries"];
    ASSERT_EQ(entries.size(), 2u) << board.raw;
    EXPECT_EQ(entries[0]["rank"], 1);
    EXPECT_EQ(entries[0]["name"], "Ann");
    EXPECT_EQ(entries[0]["score"], run_->score);
    EXPECT_EQ(entries[0]["run"], annRun);
    EXPECT_EQ(entries[1]["name"], "Bob");
    // With two players, the places around Bob are the whole board.
    EXPECT_EQ(board.body["around"], entries) << "Bob's place and his neighbour above";
    EXPECT_EQ(client.get("/v1/boards/Level_02").body["entries"].size(), 0u);

    const auto replay = client.get("/v1/runs/" + annRun + "/replay");
    ASSERT_EQ(replay.status, 200);
    // Served as raw bytes, not as the base64 it was sent in.
    EXPECT_EQ(replay.raw, run_->replay);

    // The scheme's name in any case; the same replay again, from anyone, is the first run.
    for (const auto& [token, scheme] :
         {std::pair{annToken, "Bearer"}, std::pair{bobToken, "bearer"}}) {
        // 200 instead of 202, and Ann's run id even with Bob's token: sending a known replay again
        // makes no run for the second sender.
        const auto again = client.submit(token, run_->score, run_->replay, scheme);
        EXPECT_EQ(again.status, 200) << again.raw;
        EXPECT_EQ(again.body["id"], annRun);
    }
}

// Each forged run is checked against the runner's own play of the same bytes.
TEST_F(ScoreServerTest, RunsThatDoNotReplayToTheirClaimAreRejected) {
    std::string flipped;
    {
        ReplayForge forge(run_->replay);
        // 0x5a turns over four bits of the middle byte. bytes() then writes a matching checksum,
        // so the checksum cannot be what gives the change away.
        forge.frames()[forge.frames().size() / 2] ^= 0x5a;
        flipped = forge.bytes();
    }
    std::string debug;
    {
        ReplayForge forge(run_->replay);
        // The score claimed stays the recorded one; the debug preference alone must get the run
        // rejected.
        forge.header()["prefs"].push_back({{"k", "Debug_CarSpeed"}, {"f", 5.0}});
        debug = forge.bytes();
    }
    std::string otherLevel;
    {
        ReplayForge forge(run_->replay);
        // The header now names a scene that the recorded play does not get to.
        forge.header()["runScene"] = "Level_07";
        otherLevel = forge.bytes();
    }
    // What a changed byte does to the play is not known beforehand, so the test plays the file
    // itself: another score means rejected, the same score accepted, and an error refused.
    std::string flippedOutcome = "rejected";
    try {
        const std::vector<std::uint8_t> bytes(flipped.begin(), flipped.end());
        const auto played = tapstop::playReplayHeadless(tapstop::ReplayFile::parse(bytes, ""));
        if (played.score == run_->score)
            flippedOutcome = "accepted";
    } catch (const platform::Error&) {
        // The reader checks every frame before play: such a file is refused when it is sent.
        flippedOutcome = "refused";
    }
    // claim is the score sent, and reason a part of the server's explanation. For a recorded score
    // of 700 the first case claims 800 and looks for "a score of 700, not the 800 claimed".
    const struct {
        const char* what;
        std::string replay;
        std::int64_t claim;
        // "accepted" and "rejected" are the server's states; "refused" is the test's own word for
        // a 400 at submission.
        std::string state;
        std::string reason;
    } cases[] = {
        {"one step higher", run_->replay, run_->score + 100, "rejected",
         "a score of " + std::to_string(run_->score) + ", not the " +
             std::to_string(run_->score + 100) + " claimed"},
        {"a byte of the frames flipped", flipped, run_->score, flippedOutcome, ""},
        {"the debug panel's tuning", debug, run_->score, "rejected", "debug"},
        {"a run it never plays", otherLevel, run_->score, "rejected", "never reaches"},
    };
    auto server = start();
    ScoreClient client(server->port());
    const std::string token = client.registerPlayer("Mallory").second;
    for (const auto& c : cases) {
        const auto submitted = client.submit(token, c.claim, c.replay);
        if (c.state == "refused") {
            EXPECT_EQ(submitted.status, 400) << c.what << ": " << submitted.raw;
            // A refused run is not queued, so there is no verdict to ask for.
            continue;
        }
        ASSERT_EQ(submitted.status, 202) << c.what << ": " << submitted.raw;
        const auto verdict = client.verdict(submitted.body["id"]);
        EXPECT_EQ(verdict["state"], c.state) << c.what << ": " << verdict.dump();
        EXPECT_NE(verdict.value("reason", "").find(c.reason), std::string::npos)
            << c.what << ": " << verdict.dump();
    }
    // The run that named Level_07 must leave no entry there.
    EXPECT_EQ(client.get("/v1/boards/Level_07").body["entries"].size(), 0u);
}

TEST_F(ScoreServerTest, BadRequestsGetErrorsAPersonCanActOn) {
    auto server = start();
    ScoreClient client(server->port());
    const std::string token = client.registerPlayer("Ann").second;
    // Taken here for the case "äNNCHEN" below, as Ann is for "aNN".
    ASSERT_EQ(client.registerPlayer("Ännchen").first.empty(), false);

    std::string otherVersion;
    {
        ReplayForge forge(run_->replay);
        // The server reports 1.3.0, and its error must name both versions.
        forge.header()["game"] = "1.2.0";
        otherVersion = forge.bytes();
    }
    std::string menuRun;
    {
        ReplayForge forge(run_->replay);
        forge.header()["runScene"] = "MainMenu";
        menuRun = forge.bytes();
    }
    const std::string b64 = tapstop::server::encodeBase64(run_->replay);
    // Ten bytes take away the 8-byte checksum and the last two bytes before it.
    const std::string truncated =
        tapstop::server::encodeBase64(run_->replay.substr(0, run_->replay.size() - 10));
    // Left open inside the replay's string: a case adds its base64, the closing quote and the
    // brace.
    const std::string body = "{\"score\": 800, \"replay\": \"";
    // Two cases lie just past a limit: a body of more than 1100000 characters against 1 MiB
    // (1048576), and a name of 25 against 24. The long body is filled with a valid base64 letter,
    // so that its size is what gets it refused.
    const struct {
        const char* what;
        std::string path;
        std::string body;
        std::string token;
        int status;
        // Each of these must occur in the error's text, so that the message names the actual
        // trouble.
        std::vector<std::string> fragments;
    } cases[] = {
        {"another game version",
         "/v1/runs",
         body + tapstop::server::encodeBase64(otherVersion) + "\"}",
         token,
         400,
         {"1.2.0", "1.3.0"}},
        {"a truncated replay", "/v1/runs", body + truncated + "\"}", token, 400, {"truncated"}},
        {"a run outside the levels",
         "/v1/runs",
         body + tapstop::server::encodeBase64(menuRun) + "\"}",
         token,
         400,
         {"not a level"}},
        {"a body over 1 MiB",
         "/v1/runs",
         body + std::string(1100000, 'A') + "\"}",
         token,
         413,
         {"1 MiB"}},
        {"bad JSON", "/v1/runs", "{\"score\": 800,", token, 400, {"not valid JSON"}},
        {"no base64", "/v1/runs", body + "*not base64*\"}", token, 400, {"base64"}},
        {"no score", "/v1/runs", "{\"replay\": \"" + b64 + "\"}", token, 400, {"'score'"}},
        {"a negative score",
         "/v1/runs",
         "{\"score\": -5, \"replay\": \"" + b64 + "\"}",
         token,
         400,
         {"'score'"}},
        {"no token", "/v1/runs", body + b64 + "\"}", "", 401, {"Authorization: Bearer"}},
        {"an unknown token",
         "/v1/runs",
         body + b64 + "\"}",
         std::string(64, 'f'),
         401,
         {"not known"}},
        {"a name with a control character",
         "/v1/players",
         "{\"name\": \"Ann\\tB\"}",
         "",
         400,
         {"control character"}},
        {"an empty name", "/v1/players", "{\"name\": \"\"}", "", 400, {"empty"}},
        {"a name too long",
         "/v1/players",
         "{\"name\": \"" + std::string(25, 'x') + "\"}",
         "",
         400,
         {"at most 24"}},
        {"a name not UTF-8", "/v1/players", "{\"name\": \"A\xff\"}", "", 400, {"JSON"}},
        {"a taken name in other case", "/v1/players", "{\"name\": \"aNN\"}", "", 409, {"taken"}},
        {"a taken name in other case, beyond ASCII",
         "/v1/players",
         "{\"name\": \"äNNCHEN\"}",
         "",
         409,
         {"taken"}},
        {"no name", "/v1/players", "{}", "", 400, {"name"}},
    };
    for (const auto& c : cases) {
        // A case with an empty token goes out without an Authorization header.
        const auto a = client.post(c.path, c.body, c.token);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.raw;
        // Fatal, as the loop below reads the error as a string.
        ASSERT_TRUE(a.body.is_object() && a.body.contains("error")) << c.what << ": " << a.raw;
        for (const std::string& f : c.fragments)
            EXPECT_NE(a.body["error"].get<std::string>().find(f), std::string::npos)
                << c.what << ": " << a.raw;
    }
    const std::pair<std::string, int> reads[] = {
        {"/v1/boards/Level_09", 404},
        {"/v1/boards/Level_01?limit=0", 400},
        {"/v1/boards/Level_01?limit=x", 400},
        {"/v1/boards/Level_01?around=nobody", 404},
        {"/v1/runs/nothing", 404},
        {"/v1/runs/nothing/replay", 404},
        {"/v1/nothing", 404},
    };
    // Errors on reading have the same form as those on sending: an object with an "error" field.
    for (const auto& [path, status] : reads) {
        const auto a = client.get(path);
        EXPECT_EQ(a.status, status) << path << ": " << a.raw;
        EXPECT_TRUE(a.body.is_object() && a.body.contains("error")) << path << ": " << a.raw;
    }
    const auto health = client.get("/v1/health");
    EXPECT_EQ(health.status, 200);
    // The same version that the first case above expects in its error.
    EXPECT_EQ(health.body["version"], "1.3.0");
    // The token is never written to the log.
    EXPECT_EQ(tapstop::test::readFile(log()).find(token), std::string::npos);
}

TEST_F(ScoreServerTest, TooManyRequestsWaitTheirTurn) {
    // These come after the high defaults of start() and so replace them.
    auto server = start({"--address-rate", "18", "--player-rate", "1"});
    ScoreClient client(server->port());
    const std::string token = client.registerPlayer("Ann").second;
    const auto first = client.submit(token, run_->score, run_->replay);
    EXPECT_EQ(first.status, 202) << first.raw;
    // A variant, so that it counts as a new run. The player's limit of one a minute stops it, yet
    // it still uses up one of the address's requests.
    const auto second = client.submit(token, run_->score, variant(run_->replay, 2));
    EXPECT_EQ(second.status, 429) << second.raw;
    // atoi gives 0 for a missing header, so this also checks that one was sent.
    EXPECT_GE(std::atoi(second.retryAfter.c_str()), 1);
    EXPECT_NE(second.body.value("error", "").find("too many runs"), std::string::npos);
    // 18 a minute per address, in bursts of three: registering and two submissions took them.
    const auto tooSoon = client.get("/v1/health");
    // Polling for a verdict earlier would upset this count, as ScoreClient::verdict sends a
    // request at each look. 18 a minute is one every 3.3 seconds, so the calls have to follow each
    // other closely.
    EXPECT_EQ(tooSoon.status, 429) << tooSoon.raw;
    EXPECT_GE(std::atoi(tooSoon.retryAfter.c_str()), 1);
    EXPECT_NE(tooSoon.body.value("error", "").find("this address"), std::string::npos);
}

// Runs acknowledged before a kill -9 are all there after a restart, and all get verified.
TEST_F(ScoreServerTest, AKilledServerLosesNoAcknowledgedRun) {
    std::vector<std::string> acknowledged;
    {
        // With no verifier, the runs are still queued when the server is killed.
        auto server = start({"--verifiers", "0"});
        ScoreClient setup(server->port());
        const std::string token = setup.registerPlayer("Ann").second;
        // Guards acknowledged, which three threads add to; answered is atomic so that the main
        // thread can read it without the lock.
        std::mutex mutex;
        std::atomic<int> answered{0};
        std::vector<std::thread> submitters;
        for (int t = 0; t < 3; ++t)
            submitters.emplace_back([&, t] {
                ScoreClient client(server->port());
                for (int i = 0; i < 20; ++i) {
                    // t * 100 + i differs for each submission (0 to 19, 100 to 119, 200 to 219),
                    // so each one is a new run.
                    const auto a =
                        client.submit(token, run_->score, variant(run_->replay, t * 100 + i));
                    // After the kill, submit comes back with status 0 and the thread ends.
                    if (a.status != 202)
                        break;
                    std::lock_guard lock(mutex);
                    // Noted once the 202 has arrived: a run whose answer was lost to the kill was
                    // not acknowledged and is not asked about later.
                    acknowledged.push_back(a.body["id"]);
                    ++answered;
                }
            });
        while (answered < 6)
            std::this_thread::yield();
        // Up to 60 submissions are planned and the kill comes once six are answered, so it can
        // fall while others are under way.
        server->signal(SIGKILL);
        // Joined before the list is read without the lock, and before the mutex and the server
        // they refer to go out of scope.
        for (auto& t : submitters)
            t.join();
        // The killed process has to be gone before the next server opens the same database.
        server->wait(std::chrono::seconds(10));
    }
    ASSERT_GE(acknowledged.size(), 6u);
    auto server = start({"--verifiers", "4"});
    ScoreClient client(server->port());
    // A run that the restart had lost would not reach "accepted" here.
    for (const std::string& id : acknowledged)
        EXPECT_EQ(client.verdict(id)["state"], "accepted") << id;
}

TEST_F(ScoreServerTest, SigtermStopsCleanlyAndTheQueueOutlivesIt) {
    std::string id;
    {
        // Whether the run is verified before the signal is left open; the check after the restart
        // holds in both cases.
        auto server = start();
        ScoreClient client(server->port());
        const auto a =
            client.submit(client.registerPlayer("Ann").second, run_->score, run_->replay);
        ASSERT_EQ(a.status, 202);
        id = a.body["id"];
        server->signal(SIGTERM);
        // The server has to handle the signal and exit with 0 within the 60 seconds.
        EXPECT_EQ(server->wait(std::chrono::seconds(60)), 0) << tapstop::test::readFile(log());
    }
    // Opens the same database again, where the run is either still queued or already judged.
    auto server = start();
    EXPECT_EQ(ScoreClient(server->port()).verdict(id)["state"], "accepted");
}

} // namespace
