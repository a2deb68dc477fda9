/*
 * Supplies the database schema as numbered lists of SQL statements and rejects a database whose
 * applied versions go beyond them. The statements are built for the given dialect: the tables stay
 * the same, while the serial and binary column types differ. Nothing here runs SQL; the caller
 * passes in the versions already applied.
 */
#include "Migrations.h"

#include "Store.h"

namespace tapstop::server {

std::vector<Migration> migrations(Dialect dialect) {
    const bool sqlite = dialect == Dialect::Sqlite;
    // AUTOINCREMENT keeps SQLite from giving a deleted row's seq to a later run, which would upset
    // the queue order.
    const std::string serial =
        sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY";
    const std::string bytes = sqlite ? "BLOB" : "BYTEA";
    return {
        {1,
         {"CREATE TABLE players (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
          "name_key TEXT NOT NULL UNIQUE, token_hash TEXT NOT NULL UNIQUE, "
          "created_ms BIGINT NOT NULL)",
          // seq orders the queue and breaks ties on the boards: the earlier run first.
          "CREATE TABLE runs (seq " + serial +
              ", id TEXT NOT NULL UNIQUE, player_id TEXT NOT NULL REFERENCES players(id), "
              "level TEXT NOT NULL, claimed_score BIGINT NOT NULL, replay " +
              bytes +
              " NOT NULL, replay_hash TEXT NOT NULL UNIQUE, state TEXT NOT NULL, "
              "reason TEXT NOT NULL DEFAULT '', submitted_ms BIGINT NOT NULL, verified_ms BIGINT)",
          "CREATE INDEX runs_by_state ON runs (state, seq)",
          // Each player's best accepted run per level, kept as runs are accepted.
          "CREATE TABLE bests (level TEXT NOT NULL, player_id TEXT NOT NULL REFERENCES "
          "players(id), score BIGINT NOT NULL, run_id TEXT NOT NULL, seq BIGINT NOT NULL, "
          "PRIMARY KEY (level, player_id))",
          "CREATE INDEX bests_by_rank ON bests (level, score DESC, seq)"}},
    };
}

void refuseNewerSchema(const std::set<std::int64_t>& applied, const std::vector<Migration>& known) {
    // Taking the last entry relies on the list staying in ascending version order.
    const int newest = known.empty() ? 0 : known.back().version;
    // The set is sorted, so its last element is the highest applied version. With 1 as the newest
    // known, {1, 2} throws, while {1} or an empty set passes.
    if (!applied.empty() && *applied.rbegin() > newest)
        throw StoreError("its schema is version " + std::to_string(*applied.rbegin()) +
                         ", newer than this server's " + std::to_string(newest) +
                         "; run a server at least as new as the one that upgraded it");
}

} // namespace tapstop::server
