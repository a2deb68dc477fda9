/*
 * Starts a throwaway database, two servers that take runs but verify none, and two verifier
 * processes that work on the queued runs. Runs go in through both servers and their verdicts are
 * read back through either; then the verifiers are stopped and their logs counted to show that no
 * run was verified twice. The servers share their state through the database, so the boards and
 * replays read from them have to match. The test is skipped where PostgreSQL cannot be started.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "PostgresCluster.h"
#include "RecordedRun.h"
#include "ReplayForge.h"
#include "ScoreClient.h"
#include "ServerProcess.h"
#include "support/TempFolder.h"

namespace {

using tapstop::test::ScoreClient;
using tapstop::test::ServerProcess;

// Adds a stored preference that differs by n, so that one recording gives many files of different
// bytes. Identical bytes would be taken for the run already sent. bytes() writes the header's size
// and the checksum anew.
std::string variant(const std::string& replay, int n) {
    tapstop::test::ReplayForge forge(replay);
    forge.header()["prefs"].push_back({{"k", "ServerTestVariant"}, {"i", n}});
    return forge.bytes();
}

// Every "run ID accepted" or "run ID rejected" line of the logs, counted by run.
std::map<std::string, int> verdictsIn(const std::vector<std::string>& logs) {
    std::map<std::string, int> counts;
    const std::regex verdict("run ([0-9a-f]+) (accepted|rejected)");
    for (const std::string& log : logs) {
        const std::string text = tapstop::test::readFile(log);
        for (std::sregex_iterator it(text.begin(), text.end(), verdict), end; it != end; ++it)
            ++counts[(*it)[1]];
    }
    return counts;
}

// Two stateless servers and two verifier processes on one database: each of 50 runs is verified
// exactly once, and either server tells its verdict and shows the same board.
TEST(PostgresServerTest, TwoServersAndTwoVerifiersVerifyEachRunOnce) {
    // Declared before the servers and verifiers, so it is dropped after them and the database
    // outlives its users.
    tapstop::test::PostgresCluster cluster;
    if (!cluster.available())
        GTEST_SKIP() << "no PostgreSQL to test with: " << cluster.why();
    const tapstop::test::RecordedRun recorded = tapstop::test::recordRun("Level_01", 20, 3);
    // Also ends the test when the runner failed, which leaves the score at -1.
    ASSERT_GT(recorded.score, 0);
    tapstop::test::TempFolder folder("tapstop-postgres-servers");
    const std::string dir = folder.path();
    // Rates high enough that fifty quick submissions from one address are not put off with 429.
    const std::vector<std::string> common = {"--database", cluster.url(),   "--address-rate",
                                             "100000",     "--player-rate", "100000"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.end(), common.begin(), common.end());
        return more;
    };
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int i = 0; i < 2; ++i) {
        servers.push_back(std::make_unique<ServerProcess>(
            with({"--verifiers", "0"}), dir + "/server" + std::to_string(i) + ".log"));
        ASSERT_TRUE(servers.back()->started()) << tapstop::test::readFile(dir + "/server0.log");
    }
    std::vector<std::string> verifierLogs;
    std::vector<std::unique_ptr<ServerProcess>> verifiers;
    for (int i = 0; i < 2; ++i) {
        verifierLogs.push_back(dir + "/verifier" + std::to_string(i) + ".log");
        verifiers.push_back(std::make_unique<ServerProcess>(
            with({"--verifier", "--verifiers", "2"}), verifierLogs.back(), false));
    }

    ScoreClient a(servers[0]->port());
    ScoreClient b(servers[1]->port());
    const auto [ann, annToken] = a.registerPlayer("Ann");
    ASSERT_FALSE(annToken.empty());
    EXPECT_EQ(b.post("/v1/players", R"({"name": "ANN"})").status, 409) << "one set of names";
    const auto [bob, bobToken] = b.registerPlayer("Bob");
    // Every tenth run claims one step more than it scores.
    std::vector<std::pair<std::string, bool>> runs;
    for (int i = 0; i < 50; ++i) {
        ScoreClient& client = i % 2 ? b : a;
        // Runs 9, 19, 29, 39 and 49 claim too much, so 45 accepted and 5 rejected are expected.
        // The token changes by thirds and the server by halves, so both players send through both
        // servers.
        const bool honest = i % 10 != 9;
        const auto answer =
            client.submit(i % 3 ? annToken : bobToken, recorded.score + (honest ? 0 : 100),
                          variant(recorded.replay, i));
        ASSERT_EQ(answer.status, 202) << answer.raw;
        runs.emplace_back(answer.body["id"], honest);
    }
    for (const auto& [id, honest] : runs) {
        // The last hex digit of the id picks the server asked, whichever one took the run.
        const auto verdict = (id.back() % 2 ? a : b).verdict(id);
        EXPECT_EQ(verdict["state"], honest ? "accepted" : "rejected") << id << verdict.dump();
    }
    for (auto& v : verifiers) {
        // The logs are counted after the verifiers have exited, so no verdict is still to be
        // written.
        v->signal(SIGTERM);
        EXPECT_EQ(v->wait(std::chrono::seconds(60)), 0);
    }
    const auto counts = verdictsIn(verifierLogs);
    // As many ids as runs here, and a count of 1 for each below: none missed, none doubled, none
    // unknown.
    EXPECT_EQ(counts.size(), runs.size());
    for (const auto& [id, honest] : runs)
        EXPECT_EQ(counts.count(id) ? counts.at(id) : 0, 1) << id;
    EXPECT_EQ(verdictsIn({dir + "/server0.log", dir + "/server1.log"}).size(), 0u)
        << "the servers verify nothing with --verifiers 0";

    const auto board = a.get("/v1/boards/Level_01?around=" + bob);
    ASSERT_EQ(board.status, 200) << board.raw;
    EXPECT_EQ(board.body, b.get("/v1/boards/Level_01?around=" + bob).body);
    // Fifty runs but two players: a player has one entry, and the inflated claims must not be what
    // it shows.
    ASSERT_EQ(board.body["entries"].size(), 2u) << board.raw;
    EXPECT_EQ(board.body["entries"][0]["score"], recorded.score);
    // Bob's first run (run 0) came before Ann's first (run 1): he leads the tie.
    EXPECT_EQ(board.body["entries"][0]["name"], "Bob");
    EXPECT_EQ(board.body["around"][0]["name"], "Bob");
    EXPECT_EQ(board.body["around"][0]["rank"], 1);
    EXPECT_EQ(board.body["around"].size(), 2u);
    // Run 0 was sent to the first server and is read from the second.
    const auto replay = b.get("/v1/runs/" + runs[0].first + "/replay");
    EXPECT_EQ(replay.raw, variant(recorded.replay, 0));
}

} // namespace
