#pragma once

// The statements both databases run. Parameters are numbered ($1, $2, ...) and first appear in
// order, which SQLite binds by position as PostgreSQL does.
namespace tapstop::server::queries {

inline constexpr char kInsertPlayer[] =
    "INSERT INTO players (id, name, name_key, token_hash, created_ms) VALUES ($1, $2, $3, $4, $5) "
    "ON CONFLICT (name_key) DO NOTHING";
inline constexpr char kPlayerByToken[] = "SELECT id FROM players WHERE token_hash = $1";
inline constexpr char kPlayerExists[] = "SELECT 1 FROM players WHERE id = $1";
inline constexpr char kInsertRun[] =
    "INSERT INTO runs (id, player_id, level, claimed_score, replay, replay_hash, state, "
    "submitted_ms) VALUES ($1, $2, $3, $4, $5, $6, 'queued', $7) "
    "ON CONFLICT (replay_hash) DO NOTHING";
inline constexpr char kRunByReplay[] = "SELECT id FROM runs WHERE replay_hash = $1";
inline constexpr char kRunStatus[] =
    "SELECT id, level, claimed_score, state, reason FROM runs WHERE id = $1";
inline constexpr char kAcceptedReplay[] =
    "SELECT replay FROM runs WHERE id = $1 AND state = 'accepted'";
inline constexpr char kTop[] =
    "SELECT b.player_id, p.name, b.score, b.run_id FROM bests b JOIN players p ON p.id = "
    "b.player_id WHERE b.level = $1 ORDER BY b.score DESC, b.seq LIMIT $2";
inline constexpr char kPlayerBest[] =
    "SELECT score, seq FROM bests WHERE level = $1 AND player_id = $2";
inline constexpr char kOwnEntry[] =
    "SELECT b.player_id, p.name, b.score, b.run_id FROM bests b JOIN players p ON p.id = "
    "b.player_id WHERE b.level = $1 AND b.player_id = $2";
inline constexpr char kBetterCount[] = "SELECT COUNT(*) FROM bests WHERE level = $1 AND "
                                       "(score > $2 OR (score = $2 AND seq < $3))";
inline constexpr char kAbove[] =
    "SELECT b.player_id, p.name, b.score, b.run_id FROM bests b JOIN players p ON p.id = "
    "b.player_id WHERE b.level = $1 AND (b.score > $2 OR (b.score = $2 AND b.seq < $3)) "
    "ORDER BY b.score ASC, b.seq DESC LIMIT $4";
inline constexpr char kBelow[] =
    "SELECT b.player_id, p.name, b.score, b.run_id FROM bests b JOIN players p ON p.id = "
    "b.player_id WHERE b.level = $1 AND (b.score < $2 OR (b.score = $2 AND b.seq > $3)) "
    "ORDER BY b.score DESC, b.seq ASC LIMIT $4";
inline constexpr char kQueuedCount[] =
    "SELECT COUNT(*) FROM runs WHERE state = 'queued' OR state = 'verifying'";
inline constexpr char kRecordVerdict[] =
    "UPDATE runs SET state = $1, reason = $2, verified_ms = $3 WHERE seq = $4 AND "
    "(state = 'queued' OR state = 'verifying')";
// The accepted run becomes the player's entry when it beats the one there, or ties it and came
// first: runs are verified in any order, the board does not depend on it.
inline constexpr char kUpsertBest[] =
    "INSERT INTO bests (level, player_id, score, run_id, seq) SELECT level, player_id, "
    "claimed_score, id, seq FROM runs WHERE seq = $1 ON CONFLICT (level, player_id) DO UPDATE "
    "SET score = excluded.score, run_id = excluded.run_id, seq = excluded.seq "
    "WHERE excluded.score > bests.score OR (excluded.score = bests.score AND "
    "excluded.seq < bests.seq)";
// SQLite has no row locks that outlive a statement: a claimed run is marked while it is verified.
inline constexpr char kSqliteClaim[] =
    "UPDATE runs SET state = 'verifying' WHERE seq = (SELECT seq FROM runs WHERE state = "
    "'queued' ORDER BY seq LIMIT 1) RETURNING seq, id, level, claimed_score, replay";
inline constexpr char kSqliteRelease[] =
    "UPDATE runs SET state = 'queued' WHERE seq = $1 AND state = 'verifying'";
inline constexpr char kSqliteRequeueAll[] =
    "UPDATE runs SET state = 'queued' WHERE state = 'verifying'";
// PostgreSQL holds the claimed row locked in a transaction open until the verdict: a verifier
// that dies lets go of it, and nobody else takes it meanwhile.
inline constexpr char kPostgresClaim[] =
    "SELECT seq, id, level, claimed_score, replay FROM runs WHERE state = 'queued' ORDER BY seq "
    "LIMIT 1 FOR UPDATE SKIP LOCKED";
inline constexpr char kMigrationsTable[] =
    "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
    "applied_ms BIGINT NOT NULL)";
inline constexpr char kAppliedVersions[] = "SELECT version FROM schema_migrations";
inline constexpr char kRecordMigration[] =
    "INSERT INTO schema_migrations (version, applied_ms) VALUES ($1, $2)";

} // namespace tapstop::server::queries
