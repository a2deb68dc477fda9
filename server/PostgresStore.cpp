/*
 * Keeps players, runs and boards in PostgreSQL. The constructor brings the schema up to date
 * before anything else can use the store. Ordinary operations go through withConnection, which
 * leases a connection, runs one transaction on it and turns libpqxx errors into StoreError.
 * claimRun instead moves its lease and open transaction into a PostgresClaim, which lives until
 * finish commits the verdict or the claim is dropped. The mutex guards only the list of idle
 * connections; a leased connection belongs to its holder alone.
 */
#include "PostgresStore.h"

#include <set>

#include <pqxx/pqxx>

#include "Clock.h"
#include "Migrations.h"
#include "Queries.h"

namespace tapstop::server {

namespace {
// Bounds the connections kept idle, not those open at once: if 20 are leased together and all come
// back, 16 are kept and 4 closed.
constexpr std::size_t kMaxIdle = 16;
// Serialises the first start of several processes on one new database.
constexpr std::int64_t kMigrationLock = 0x7461707374;

BoardEntry entryOf(const pqxx::row& row, std::int64_t rank) {
    return {rank, row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::int64_t>(),
            row[3].as<std::string>()};
}

// Runs `body` with a pooled connection; a failed one is closed, and the failure is a StoreError.
template <typename Body> auto withConnection(PostgresStore& store, Body body) {
    // Declared outside the try, so the body's transaction has ended before the connection goes
    // back to the pool, also when an exception unwinds.
    PostgresStore::Lease lease = store.lease();
    try {
        return body(*lease);
    } catch (const pqxx::broken_connection& e) {
        lease.discard();
        throw StoreError(std::string("the database connection failed: ") + e.what());
    } catch (const pqxx::sql_error& e) {
        // A refused statement leaves the connection usable, so here it is not discarded.
        throw StoreError(std::string("the database refused a query: ") + e.what());
    }
}

class PostgresClaim : public RunClaim {
public:
    PostgresClaim(PostgresStore::Lease lease, std::unique_ptr<pqxx::work> work, std::int64_t seq,
                  QueuedRun run)
        : lease_(std::move(lease)), work_(std::move(work)), seq_(seq), run_(std::move(run)) {}
    ~PostgresClaim() override {
        // work_ is null once finish has committed or lost the connection, and there is nothing
        // left to abort.
        if (!work_)
            return;
        // Unfinished: the transaction's end lets go of the row, still queued.
        try {
            work_->abort();
        } catch (const std::exception&) {
            lease_.discard();
        }
    }
    const QueuedRun& run() const override { return run_; }
    // Records the verdict and, for an accepted run, updates the board in the same transaction, so
    // neither is ever seen without the other. The commit also releases the row lock taken by
    // claimRun.
    void finish(const Verdict& verdict) override {
        try {
            work_->exec_params0(queries::kRecordVerdict,
                                std::string(verdict.accepted ? "accepted" : "rejected"),
                                verdict.reason, nowMs(), seq_);
            if (verdict.accepted)
                work_->exec_params0(queries::kUpsertBest, seq_);
            work_->commit();
            // Ends the transaction object while its connection is still held; the null pointer
            // tells the destructor that the claim is settled.
            work_.reset();
        } catch (const pqxx::broken_connection& e) {
            lease_.discard();
            work_.reset();
            throw StoreError(std::string("the database connection failed: ") + e.what());
        } catch (const pqxx::failure& e) {
            // work_ stays set here, so the destructor aborts the transaction before the connection
            // is handed back.
            throw StoreError(std::string("the verdict was not recorded: ") + e.what());
        }
    }

private:
    // Members are destroyed in reverse order: work_ has to be declared after lease_, so that the
    // transaction is gone before its connection is returned or closed.
    PostgresStore::Lease lease_;
    std::unique_ptr<pqxx::work> work_;
    std::int64_t seq_;
    QueuedRun run_;
};
} // namespace

PostgresStore::Lease::Lease(PostgresStore& store, std::unique_ptr<pqxx::connection> c)
    : store_(&store), connection_(std::move(c)) {}

PostgresStore::Lease::~Lease() {
    // A moved-from lease holds a null connection and gives nothing back. A discarded one still
    // owns its connection, which closes as the member is destroyed.
    if (connection_ && !broken_)
        store_->giveBack(std::move(connection_));
}

PostgresStore::PostgresStore(const std::string& url) : url_(url) {
    try {
        migrate();
    } catch (const StoreError& e) {
        throw StoreError("PostgreSQL database: " + std::string(e.what()));
    } catch (const std::exception& e) {
        throw StoreError("PostgreSQL database cannot be reached: " + std::string(e.what()));
    }
}

PostgresStore::~PostgresStore() = default;

PostgresStore::Lease PostgresStore::lease() {
    {
        // The lock covers only the look into the pool. Connecting happens after it is released, so
        // a slow connect does not hold up other threads.
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
    }
    try {
        return Lease(*this, std::make_unique<pqxx::connection>(url_));
    } catch (const std::exception& e) {
        throw StoreError(std::string("the database cannot be reached: ") + e.what());
    }
}

void PostgresStore::giveBack(std::unique_ptr<pqxx::connection> c) {
    std::lock_guard lock(mutex_);
    // A connection that is closed, or finds the pool full, is not stored and is closed when the
    // parameter is destroyed.
    if (idle_.size() < kMaxIdle && c->is_open())
        idle_.push_back(std::move(c));
}

void PostgresStore::migrate() {
    withConnection(*this, [](pqxx::connection& c) {
        pqxx::work w(c);
        // Taken before the versions are read: a second process waits here until the first commits,
        // then finds the versions recorded and skips them. The lock belongs to the transaction, so
        // commit or rollback frees it.
        w.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
        w.exec0(queries::kMigrationsTable);
        std::set<std::int64_t> applied;
        for (const auto& row : w.exec(queries::kAppliedVersions))
            applied.insert(row[0].as<std::int64_t>());
        refuseNewerSchema(applied, migrations(Dialect::Postgres));
        // All pending versions share this one transaction, so a failure in any statement leaves
        // the schema as it was.
        for (const Migration& m : migrations(Dialect::Postgres)) {
            if (applied.count(m.version))
                continue;
            for (const std::string& sql : m.statements)
                w.exec0(sql);
            w.exec_params0(queries::kRecordMigration, m.version, nowMs());
        }
        w.commit();
        return 0;
    });
}

bool PostgresStore::addPlayer(const NewPlayer& p) {
    return withConnection(*this, [&](pqxx::connection& c) {
        pqxx::work w(c);
        const auto r =
            w.exec_params(queries::kInsertPlayer, p.id, p.name, p.nameKey, p.tokenHash, nowMs());
        w.commit();
        // A name whose key is already taken inserts no row rather than raising an error, so zero
        // affected rows means the name is in use.
        return r.affected_rows() == 1;
    });
}

std::optional<std::string> PostgresStore::playerByTokenHash(const std::string& tokenHash) {
    return withConnection(*this, [&](pqxx::connection& c) -> std::optional<std::string> {
        // Nothing is written, so the transaction is left to end without a commit.
        pqxx::read_transaction w(c);
        const auto r = w.exec_params(queries::kPlayerByToken, tokenHash);
        if (r.empty())
            return std::nullopt;
        return r[0][0].as<std::string>();
    });
}

bool PostgresStore::playerExists(const std::string& id) {
    return withConnection(*this, [&](pqxx::connection& c) {
        pqxx::read_transaction w(c);
        return !w.exec_params(queries::kPlayerExists, id).empty();
    });
}

std::string PostgresStore::addRun(const NewRun& r, bool& duplicate) {
    return withConnection(*this, [&](pqxx::connection& c) {
        pqxx::work w(c);
        const auto inserted =
            w.exec_params(queries::kInsertRun, r.id, r.playerId, r.level, r.claimedScore,
                          pqxx::binarystring(r.replay), r.replayHash, nowMs());
        // A replay already stored conflicts on its hash and inserts nothing. The caller then gets
        // the id of the earlier run instead of the new one, whoever submitted it.
        duplicate = inserted.affected_rows() == 0;
        std::string id = r.id;
        if (duplicate) {
            const auto found = w.exec_params(queries::kRunByReplay, r.replayHash);
            if (found.empty())
                throw StoreError("a run was neither added nor found");
            id = found[0][0].as<std::string>();
        }
        w.commit();
        return id;
    });
}

std::optional<RunStatus> PostgresStore::runStatus(const std::string& id) {
    return withConnection(*this, [&](pqxx::connection& c) -> std::optional<RunStatus> {
        pqxx::read_transaction w(c);
        const auto r = w.exec_params(queries::kRunStatus, id);
        if (r.empty())
            return std::nullopt;
        return RunStatus{r[0][0].as<std::string>(), r[0][1].as<std::string>(),
                         r[0][2].as<std::int64_t>(), r[0][3].as<std::string>(),
                         r[0][4].as<std::string>()};
    });
}

std::optional<std::string> PostgresStore::acceptedReplay(const std::string& id) {
    return withConnection(*this, [&](pqxx::connection& c) -> std::optional<std::string> {
        pqxx::read_transaction w(c);
        const auto r = w.exec_params(queries::kAcceptedReplay, id);
        if (r.empty())
            return std::nullopt;
        // Decodes the escaped text form in which binary columns arrive, giving back the replay's
        // raw bytes.
        return pqxx::binarystring(r[0][0]).str();
    });
}

std::vector<BoardEntry> PostgresStore::top(const std::string& level, int limit) {
    return withConnection(*this, [&](pqxx::connection& c) {
        pqxx::read_transaction w(c);
        std::vector<BoardEntry> entries;
        // Ranks are positions in the result. Equal scores are ordered by seq, so they get
        // different ranks, the earlier run the better one.
        for (const auto& row : w.exec_params(queries::kTop, level, limit))
            entries.push_back(entryOf(row, static_cast<std::int64_t>(entries.size()) + 1));
        return entries;
    });
}

std::vector<BoardEntry> PostgresStore::around(const std::string& level, const std::string& playerId,
                                              int neighbours) {
    return withConnection(*this, [&](pqxx::connection& c) {
        // One snapshot, so the ranks agree with each other.
        pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> w(c);
        const auto best = w.exec_params(queries::kPlayerBest, level, playerId);
        // A player without an accepted run on this level has no place, so the list is empty.
        if (best.empty())
            return std::vector<BoardEntry>{};
        const auto score = best[0][0].as<std::int64_t>();
        const auto seq = best[0][1].as<std::int64_t>();
        const std::int64_t rank =
            1 + w.exec_params(queries::kBetterCount, level, score, seq)[0][0].as<std::int64_t>();
        std::vector<BoardEntry> above;
        // Rows come nearest first, so ranks count down and the list is reversed afterwards. With
        // rank 5 and two neighbours, the rows get 4 and 3, and the result runs 3, 4, 5, 6, 7.
        for (const auto& row : w.exec_params(queries::kAbove, level, score, seq, neighbours))
            above.push_back(entryOf(row, rank - 1 - static_cast<std::int64_t>(above.size())));
        std::vector<BoardEntry> entries(above.rbegin(), above.rend());
        for (const auto& row : w.exec_params(queries::kOwnEntry, level, playerId))
            entries.push_back(entryOf(row, rank));
        std::int64_t next = rank + 1;
        for (const auto& row : w.exec_params(queries::kBelow, level, score, seq, neighbours))
            entries.push_back(entryOf(row, next++));
        return entries;
    });
}

std::int64_t PostgresStore::queuedCount() {
    return withConnection(*this, [&](pqxx::connection& c) {
        pqxx::read_transaction w(c);
        return w.exec(queries::kQueuedCount)[0][0].as<std::int64_t>();
    });
}

// Returns null when no run is free: none is queued, or other claims hold the locks on those that
// are. On success the transaction stays open, because its end would release the row.
std::unique_ptr<RunClaim> PostgresStore::claimRun() {
    Lease lease = this->lease();
    try {
        auto work = std::make_unique<pqxx::work>(*lease);
        const auto r = work->exec(queries::kPostgresClaim);
        if (r.empty()) {
            work->commit();
            return nullptr;
        }
        const auto seq = r[0][0].as<std::int64_t>();
        QueuedRun run{r[0][1].as<std::string>(), r[0][2].as<std::string>(),
                      r[0][3].as<std::int64_t>(), pqxx::binarystring(r[0][4]).str()};
        return std::make_unique<PostgresClaim>(std::move(lease), std::move(work), seq,
                                               std::move(run));
    } catch (const pqxx::broken_connection& e) {
        lease.discard();
        throw StoreError(std::string("the database connection failed: ") + e.what());
    } catch (const pqxx::sql_error& e) {
        throw StoreError(std::string("the database refused a query: ") + e.what());
    }
}

} // namespace tapstop::server
