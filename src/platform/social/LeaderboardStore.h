#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/social/LeaderboardEntry.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// Score reports in a table of their own ("leaderboard_scores") inside an open SQLite file, the
// preferences file in the game. Every report is kept; the best are read back per leaderboard,
// higher scores first and, between equal scores, the earlier report first.
//
// The connection stays owned by whoever opened it and must outlive the store. Values go in only
// as bound parameters. A failed statement raises platform::Error naming the file.
class LeaderboardStore {
public:
    static constexpr const char* kUnreadableName = "?";

    // Creates the table and its index when the file has none yet.
    explicit LeaderboardStore(sqlite3* connection);
    ~LeaderboardStore();
    LeaderboardStore(const LeaderboardStore&) = delete;
    LeaderboardStore& operator=(const LeaderboardStore&) = delete;

    // Adds one report; durable when it returns (the connection's own commit rules).
    void report(const std::string& leaderboardId, const std::string& player, std::int64_t score,
                std::int64_t reportedAt);
    // The best `count` reports of one leaderboard, best first; empty for an unknown one. A stored
    // player name the name prompt would refuse (edited into the file) reads as kUnreadableName.
    std::vector<LeaderboardEntry> best(const std::string& leaderboardId, int count = 10) const;

private:
    sqlite3_stmt* prepare(const char* sql);
    [[noreturn]] void fail(const std::string& action) const;

    sqlite3* db_;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
};

} // namespace platform
