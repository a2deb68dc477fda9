#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tapstop::server {

struct NewPlayer {
    std::string id;
    std::string name;
    // The name as compared for uniqueness (case folded).
    std::string nameKey;
    std::string tokenHash;
};

struct NewRun {
    std::string id;
    std::string playerId;
    std::string level;
    std::int64_t claimedScore = 0;
    std::string replay;
    std::string replayHash;
};

// What GET /v1/runs/ID tells.
struct RunStatus {
    std::string id;
    std::string level;
    std::int64_t claimedScore = 0;
    // "queued", "accepted" or "rejected" (a run being verified reads "queued").
    std::string state;
    std::string reason;
};

// A run taken from the queue for verification.
struct QueuedRun {
    std::string id;
    std::string level;
    std::int64_t claimedScore = 0;
    std::string replay;
};

struct Verdict {
    bool accepted = false;
    // Why a run was rejected, in words a player can act on.
    std::string reason;
};

struct BoardEntry {
    std::int64_t rank = 0;
    std::string playerId;
    std::string name;
    std::int64_t score = 0;
    std::string run;
};

// One verifier's hold on a queued run: nobody else verifies it while the claim lives. finish()
// records the verdict (an accepted score and its board entry in one transaction); a claim
// dropped unfinished leaves the run queued for another try.
class RunClaim {
public:
    virtual ~RunClaim() = default;
    virtual const QueuedRun& run() const = 0;
    // Raises StoreError when the verdict cannot be recorded; the run then stays queued.
    virtual void finish(const Verdict& verdict) = 0;
};

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Players, runs and boards, on SQLite or PostgreSQL alike (the same schema, made by the same
// numbered migrations). Every operation may be called from any thread; every query is
// parameterised. Operations raise StoreError when the database fails.
class Store {
public:
    virtual ~Store() = default;
    // false when another player has the same name key.
    virtual bool addPlayer(const NewPlayer& player) = 0;
    // The id of the player whose token hashes to `tokenHash`.
    virtual std::optional<std::string> playerByTokenHash(const std::string& tokenHash) = 0;
    virtual bool playerExists(const std::string& id) = 0;
    // Queues the run, or, when the same replay was submitted before, returns that run's id and
    // sets `duplicate`.
    virtual std::string addRun(const NewRun& run, bool& duplicate) = 0;
    virtual std::optional<RunStatus> runStatus(const std::string& id) = 0;
    // The replay of an accepted run.
    virtual std::optional<std::string> acceptedReplay(const std::string& id) = 0;
    // Each player's best accepted run of the level, best first (ties: the earlier run first).
    virtual std::vector<BoardEntry> top(const std::string& level, int limit) = 0;
    // The player's entry with up to `neighbours` entries above and below it; empty when the
    // player has no accepted run of the level.
    virtual std::vector<BoardEntry> around(const std::string& level, const std::string& playerId,
                                           int neighbours) = 0;
    virtual std::int64_t queuedCount() = 0;
    // The oldest queued run nobody else holds, or null when there is none.
    virtual std::unique_ptr<RunClaim> claimRun() = 0;
};

// Opens "sqlite:PATH" or "postgresql://..." (also "postgres://..."), running the migrations
// that are not yet applied. Raises StoreError naming the database and the problem.
std::unique_ptr<Store> openStore(const std::string& url);

} // namespace tapstop::server
