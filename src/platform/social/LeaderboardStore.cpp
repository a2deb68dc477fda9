/*
 * Keeps score reports in one SQLite table and reads back the best of one leaderboard. The
 * constructor makes the table if it is missing and prepares one insert and one select, which
 * report() and best() reuse until the destructor finalizes them. Each use binds its values, steps
 * the statement and lets StatementUse reset it, so the next use starts fresh. Errors leave as
 * exceptions, built by fail() once the table exists. The store does no locking of its own around
 * the two shared statements.
 */
#include "platform/social/LeaderboardStore.h"

#include <sqlite3.h>

#include "platform/core/Error.h"
#include "platform/social/PlayerName.h"

namespace platform {

namespace {
// IF NOT EXISTS lets this run on each start against a file that already has the table. The index
// columns follow the WHERE and ORDER BY of the select in the constructor; change one without the
// other and SQLite has to sort the matching rows itself.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS leaderboard_scores ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " leaderboard TEXT NOT NULL,"
    " player TEXT NOT NULL,"
    " score INTEGER NOT NULL,"
    " reported_at INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS leaderboard_scores_rank"
    " ON leaderboard_scores (leaderboard, score DESC, reported_at, id);";

// Resets a statement on every way out, so a failed step never leaves it holding a read lock.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
    ~StatementUse() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* s_;
};
// A name as the prompt would have taken it, else a stand-in: control characters and bytes that
// are not UTF-8 garbled the rows.
std::string shownName(const std::string& stored) {
    const PlayerName checked = PlayerName::check(stored);
    return checked.problem.empty() ? checked.name : LeaderboardStore::kUnreadableName;
}
} // namespace

LeaderboardStore::LeaderboardStore(sqlite3* connection) : db_(connection) {
    if (!db_)
        throw Error("The local leaderboard needs an open database connection");
    char* message = nullptr;
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        // SQLite allocated the message, so it is copied into text first and then released with
        // sqlite3_free.
        sqlite3_free(message);
        throw Error("Cannot create the leaderboard table in '" +
                    std::string(sqlite3_db_filename(db_, "main")) + "': " + text);
    }
    insert_ = prepare("INSERT INTO leaderboard_scores (leaderboard, player, score, reported_at)"
                      " VALUES (?1, ?2, ?3, ?4)");
    try {
        // At most a few times the longest name's bytes: a name edited into the file may be
        // megabytes long, and only a good one is shown anyway.
        select_ = prepare("SELECT substr(CAST(player AS BLOB), 1, 128), score, reported_at"
                          " FROM leaderboard_scores WHERE leaderboard = ?1"
                          " ORDER BY score DESC, reported_at, id LIMIT ?2");
    } catch (...) {
        // A constructor that throws gets no destructor call, so the insert statement prepared
        // above has to be released here.
        sqlite3_finalize(insert_);
        throw;
    }
}

LeaderboardStore::~LeaderboardStore() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(select_);
}

sqlite3_stmt* LeaderboardStore::prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
        // A failed prepare leaves s null, which makes this call a no-op and keeps the error text
        // that fail() reads next.
        sqlite3_finalize(s);
        fail("prepare the leaderboard statements");
    }
    return s;
}

void LeaderboardStore::fail(const std::string& action) const {
    const char* file = sqlite3_db_filename(db_, "main");
    // The text is composed before the exception unwinds, so the error is read before StatementUse
    // resets the statement.
    throw Error("Cannot " + action + " in '" + std::string(file ? file : "") +
                "': " + sqlite3_errmsg(db_));
}

void LeaderboardStore::report(const std::string& leaderboardId, const std::string& player,
                              std::int64_t score, std::int64_t reportedAt) {
    StatementUse use(insert_);
    sqlite3_bind_text(insert_, 1, leaderboardId.data(), static_cast<int>(leaderboardId.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 2, player.data(), static_cast<int>(player.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert_, 3, score);
    sqlite3_bind_int64(insert_, 4, reportedAt);
    if (sqlite3_step(insert_) != SQLITE_DONE)
        fail("store a score of the leaderboard '" + leaderboardId + "'");
}

std::vector<LeaderboardEntry> LeaderboardStore::best(const std::string& leaderboardId,
                                                     int count) const {
    std::vector<LeaderboardEntry> out;
    // SQLite reads a negative LIMIT as no limit, so a count of -1 would return every row of the
    // leaderboard; it gets an empty list instead, as 0 does.
    if (count <= 0)
        return out;
    StatementUse use(select_);
    sqlite3_bind_text(select_, 1, leaderboardId.data(), static_cast<int>(leaderboardId.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(select_, 2, count);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select_)) == SQLITE_ROW) {
        LeaderboardEntry e;
        const auto* name = static_cast<const char*>(sqlite3_column_blob(select_, 0));
        e.player = shownName(std::string(name ? name : "", sqlite3_column_bytes(select_, 0)));
        e.score = sqlite3_column_int64(select_, 1);
        e.reportedAt = sqlite3_column_int64(select_, 2);
        out.push_back(std::move(e));
    }
    // The loop ends after the last row or on an error; on an error the rows already read are
    // discarded with the exception.
    if (rc != SQLITE_DONE)
        fail("read the scores of the leaderboard '" + leaderboardId + "'");
    return out;
}

} // namespace platform
