/*
 * Runs the same store tests against SQLite and PostgreSQL, the parameter choosing the database.
 * SetUp gives each case an empty database and opens the store on it; the helpers then add players
 * and push runs through the queue, from adding through claiming to a verdict. The cases check the
 * ranking built from accepted runs, the life of a queued run and its claim, and what survives
 * reopening. The PostgreSQL cases share one cluster and are skipped when it is unavailable.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "PostgresCluster.h"
#include "server/Secrets.h"
#include "server/Store.h"
#include "support/TempFolder.h"

namespace {

using namespace tapstop::server;

// One cluster for the PostgreSQL cases of a process, started on first use, stopped at exit.
tapstop::test::PostgresCluster& cluster() {
    // Built on the first call, so a process that runs only SQLite cases never starts a cluster.
    static tapstop::test::PostgresCluster c;
    return c;
}

class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql") {
            // The skip returns from SetUp before a store is opened, and GoogleTest then leaves the
            // test body out, so no case meets a null store_.
            if (!cluster().available())
                GTEST_SKIP() << "no PostgreSQL to test with: " << cluster().why();
            // Each case on a database of its own.
            const std::string name = "store_" + randomHex(6);
            const std::string admin = cluster().url();
            std::system(
                ("psql -q '" + admin + "' -c 'CREATE DATABASE " + name + "' >/dev/null").c_str());
            // Keeps the admin URL up to and including its last slash and puts the new name in
            // place of the database there.
            url_ = admin.substr(0, admin.rfind('/') + 1) + name;
        } else {
            url_ = "sqlite:" + folder_.path() + "/scores.sqlite";
        }
        store_ = openStore(url_);
    }

    // The name doubles as its own name key, and the token hash is the hash of the id, so a test
    // can find the player again with sha256Hex(id).
    std::string addPlayer(const std::string& name) {
        const std::string id = randomHex(8);
        EXPECT_TRUE(store_->addPlayer({id, name, name, sha256Hex(id)}));
        return id;
    }
    // A run of `player` verified with `accepted`; returns its id.
    std::string verifiedRun(const std::string& player, std::int64_t score, bool accepted = true,
                            const std::string& level = "Level_01") {
        const std::string id = randomHex(8);
        bool duplicate = false;
        store_->addRun({id, player, level, score, "replay " + id, sha256Hex(id)}, duplicate);
        // claimRun takes no id, so this helper needs a queue with no other run waiting; the check
        // on the id catches a leftover one.
        auto claim = store_->claimRun();
        EXPECT_TRUE(claim && claim->run().id == id);
        if (claim)
            claim->finish({accepted, accepted ? "" : "no"});
        return id;
    }
    static std::vector<std::string> names(const std::vector<BoardEntry>& entries) {
        std::vector<std::string> out;
        for (const BoardEntry& e : entries)
            out.push_back(std::to_string(e.rank) + ":" + e.name + ":" + std::to_string(e.score));
        return out;
    }

    // Members are destroyed in reverse order, so the store closes before the folder holding its
    // SQLite file is removed.
    tapstop::test::TempFolder folder_{"tapstop-store"};
    std::string url_;
    std::unique_ptr<Store> store_;
};

TEST_P(StoreTest, BoardsRankEachPlayersBestAndShowTheirNeighbours) {
    const std::string a = addPlayer("a"), b = addPlayer("b"), c = addPlayer("c"),
                      d = addPlayer("d"), e = addPlayer("e"), f = addPlayer("f");
    verifiedRun(a, 500);
    verifiedRun(b, 900);
    verifiedRun(c, 700);
    verifiedRun(d, 700); // ties c, later
    verifiedRun(e, 100);
    verifiedRun(a, 400);         // worse than a's best: no change
    verifiedRun(e, 800);         // better: e moves up
    verifiedRun(f, 5000, false); // rejected: not on the board
    verifiedRun(f, 300, true, "Level_02");
    EXPECT_EQ(names(store_->top("Level_01", 10)),
              (std::vector<std::string>{"1:b:900", "2:e:800", "3:c:700", "4:d:700", "5:a:500"}));
    EXPECT_EQ(names(store_->top("Level_01", 2)), (std::vector<std::string>{"1:b:900", "2:e:800"}));
    EXPECT_EQ(names(store_->top("Level_02", 10)), (std::vector<std::string>{"1:f:300"}));
    const struct {
        std::string player;
        std::vector<std::string> around;
    } cases[] = {
        {b, {"1:b:900", "2:e:800", "3:c:700"}},
        {c, {"1:b:900", "2:e:800", "3:c:700", "4:d:700", "5:a:500"}},
        {d, {"2:e:800", "3:c:700", "4:d:700", "5:a:500"}},
        {a, {"3:c:700", "4:d:700", "5:a:500"}},
        {f, {}},
    };
    // Up to two neighbours are shown on each side: b, at rank 1, has only the two below, while d,
    // at rank 4, has two above and one below. The list is empty for f, whose only Level_01 run was
    // rejected.
    for (const auto& row : cases)
        EXPECT_EQ(names(store_->around("Level_01", row.player, 2)), row.around) << row.player;
}

TEST_P(StoreTest, RunsAreQueuedOnceAndAClaimDroppedUnfinishedStaysQueued) {
    const std::string p = addPlayer("p");
    EXPECT_FALSE(store_->addPlayer({randomHex(8), "P again", "p", sha256Hex("x")}))
        << "a taken name key";
    EXPECT_EQ(store_->playerByTokenHash(sha256Hex(p)), p);
    EXPECT_FALSE(store_->playerByTokenHash(sha256Hex("nobody")));
    // Starts as true so that the check after the first addRun proves the call cleared it.
    bool duplicate = true;
    EXPECT_EQ(store_->addRun({"r1", p, "Level_01", 100, "bytes", "h1"}, duplicate), "r1");
    EXPECT_FALSE(duplicate);
    // The same replay hash under a new id and score yields the first run's id, and the queue still
    // holds one run.
    EXPECT_EQ(store_->addRun({"r2", p, "Level_01", 200, "bytes", "h1"}, duplicate), "r1");
    EXPECT_TRUE(duplicate);
    EXPECT_EQ(store_->queuedCount(), 1);
    {
        // The claim lives only in this block. While it is held the run still reads as queued,
        // though a second claimRun gets nothing; leaving the block unfinished makes it claimable
        // again.
        auto claim = store_->claimRun();
        ASSERT_TRUE(claim);
        EXPECT_EQ(claim->run().replay, "bytes");
        EXPECT_FALSE(store_->claimRun()) << "nobody else takes a claimed run";
        EXPECT_EQ(store_->runStatus("r1")->state, "queued");
    }
    auto again = store_->claimRun();
    ASSERT_TRUE(again) << "a dropped claim leaves the run queued";
    again->finish({false, "the replay ends with a score of 0"});
    EXPECT_EQ(store_->runStatus("r1")->state, "rejected");
    EXPECT_EQ(store_->runStatus("r1")->reason, "the replay ends with a score of 0");
    EXPECT_FALSE(store_->acceptedReplay("r1")) << "a rejected run's replay is not served";
    EXPECT_EQ(store_->queuedCount(), 0);
}

TEST_P(StoreTest, ReopeningKeepsEverythingAndANewerSchemaIsRefused) {
    const std::string p = addPlayer("p");
    const std::string run = verifiedRun(p, 300);
    // The old store is closed first, so what the new one returns has to come from the database.
    store_.reset();
    store_ = openStore(url_);
    EXPECT_EQ(store_->acceptedReplay(run), "replay " + run);
    EXPECT_EQ(names(store_->top("Level_01", 10)), (std::vector<std::string>{"1:p:300"}));
    store_.reset();
    if (GetParam() == "sqlite") {
        sqlite3* db = nullptr;
        sqlite3_open((folder_.path() + "/scores.sqlite").c_str(), &db);
        // Version 99 is written behind the store's back, after it has closed, to stand for a
        // schema newer than this code knows.
        sqlite3_exec(db, "INSERT INTO schema_migrations VALUES (99, 0)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    } else {
        std::system(
            ("psql -q '" + url_ + "' -c 'INSERT INTO schema_migrations VALUES (99, 0)' >/dev/null")
                .c_str());
    }
    try {
        openStore(url_);
        FAIL() << "a newer schema was taken";
    } catch (const StoreError& e) {
        // The message must name the version found; an exception of another type fails the test.
        EXPECT_NE(std::string(e.what()).find("version 99"), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, StoreTest, ::testing::Values("sqlite", "postgresql"));

} // namespace
