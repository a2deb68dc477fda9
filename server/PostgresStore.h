#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Store.h"

#include <pqxx/connection>

namespace tapstop::server {

// The shared store for several machines: PostgreSQL through libpqxx. Each operation takes a
// connection from a small pool (a connection serves one thread at a time); a claim keeps its
// connection, and the claimed row locked (FOR UPDATE SKIP LOCKED), until its verdict commits,
// so any number of verifiers in any number of processes verify each run exactly once.
class PostgresStore : public Store {
public:
    // Raises StoreError when the database cannot be reached or upgraded.
    explicit PostgresStore(const std::string& url);
    ~PostgresStore() override;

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

    // A pooled connection, handed back when dropped.
    class Lease {
    public:
        Lease(PostgresStore& store, std::unique_ptr<pqxx::connection> c);
        ~Lease();
        Lease(Lease&&) = default;
        pqxx::connection& operator*() { return *connection_; }
        // Called when the connection failed: it is not given back.
        void discard() { broken_ = true; }

    private:
        PostgresStore* store_;
        std::unique_ptr<pqxx::connection> connection_;
        bool broken_ = false;
    };
    Lease lease();

private:
    void migrate();
    void giveBack(std::unique_ptr<pqxx::connection> c);

    std::string url_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<pqxx::connection>> idle_;
};

} // namespace tapstop::server
