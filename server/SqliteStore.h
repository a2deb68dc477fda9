#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Store.h"

struct sqlite3;

namespace tapstop::server {

// The embedded store: one SQLite file in WAL mode, written durably (synchronous FULL) through one
// connection that the server's threads take in turn, and read through connections of their own. One
// server process uses a file at a time: runs left being verified by a process that died go back to
// the queue when the next one opens the file.
class SqliteStore : public Store {
public:
    // Raises StoreError naming `path` when it cannot be opened or upgraded.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;

    bool addPlayer(const NewPlayer& player) override;
    std::optional<std::string> playerByTokenHash(const std::string& tokenHash) override;
    bool playerExists(const std::string& id) override;
    std::string addRun(const NewRun& run, bool& duplicate) override;
    std::optional<RunStatus> runStatus(const std::string& id) override;
    std::optional<std::string> acceptedReplay(const std::string& id) override;
    std::vector<BoardEntry> top(const std::string& level, int limit) override;
    std::vector<BoardEntry> around(const std::string& level, const std::string& playerId,
                                   int neighbours) override;
    std::int64_t queuedCount() override;
    std::unique_ptr<RunClaim> claimRun() override;

    // Read-only connections for reads, opened as needed and kept for the next.
    sqlite3* takeReader();
    void giveBackReader(sqlite3* reader);
    // For the claims: records a verdict, or puts the run back in the queue.
    void finishClaim(std::int64_t seq, const Verdict& verdict);
    void releaseClaim(std::int64_t seq);

private:
    void migrate();

    std::string path_;
    // The one connection that writes.
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::mutex readersMutex_;
    std::vector<sqlite3*> readers_;
};

} // namespace tapstop::server
