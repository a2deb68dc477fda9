/*
 * Keeps players, runs and boards in an SQLite file. Writes go through db_, one thread at a time
 * under mutex_; board, status and player lookups each borrow a read-only connection from readers_
 * and hold it for one transaction. A run is inserted as queued, taken by claimRun(), and then
 * either settled by finishClaim() or put back by releaseClaim(), both reached through the
 * SqliteClaim handed to the verifier. A StoreError thrown on the way leaves no half-made change,
 * because the guards here roll back in their destructors.
 */
#include "SqliteStore.h"

#include <algorithm>
#include <set>
#include <sqlite3.h>
#include <variant>

#include "Clock.h"
#include "Migrations.h"
#include "Queries.h"

namespace tapstop::server {

namespace {
constexpr std::size_t kMaxIdleReaders = 16;

// A parameter: an integer, a text or a blob.
struct Blob {
    // Held by reference to spare a copy of the replay, so the string must live until the Statement
    // is constructed; binding then makes SQLite's own copy.
    const std::string& bytes;
};
using Param = std::variant<std::int64_t, std::string, Blob>;

// A prepared statement, finalized on every path.
class Statement {
public:
    Statement(sqlite3* db, const char* sql, std::initializer_list<Param> params) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            fail();
        // SQLite numbers parameters from 1, while the result columns read below count from 0.
        int index = 1;
        for (const Param& p : params) {
            int rc = SQLITE_OK;
            if (const auto* i = std::get_if<std::int64_t>(&p))
                rc = sqlite3_bind_int64(stmt_, index, *i);
            else if (const auto* s = std::get_if<std::string>(&p))
                rc = sqlite3_bind_text(stmt_, index, s->data(), static_cast<int>(s->size()),
                                       SQLITE_TRANSIENT);
            else {
                const std::string& b = std::get<Blob>(p).bytes;
                rc = sqlite3_bind_blob(stmt_, index, b.data(), static_cast<int>(b.size()),
                                       SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK)
                fail();
            ++index;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // true while there is a row.
    bool step() {
        // Any result other than a row or a normal end, such as a lock still held after the busy
        // timeout, becomes a StoreError, so false means only that the rows ran out.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) const {
        // Serves text and blob columns alike. The length comes from SQLite, not from a terminator,
        // so zero bytes inside a replay survive; NULL and empty values both give an empty string.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return data ? std::string(data, sqlite3_column_bytes(stmt_, column)) : std::string();
    }
    // The message belongs to the connection's latest failed call, so throw before using the
    // connection again.
    [[noreturn]] void fail() const { throw StoreError(sqlite3_errmsg(db_)); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void execute(sqlite3* db, const char* sql, std::initializer_list<Param> params = {}) {
    Statement s(db, sql, params);
    while (s.step()) {
    }
}

// A transaction rolled back unless committed.
class Transaction {
public:
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not halfway through the changes.
    explicit Transaction(sqlite3* db) : db_(db) { execute(db_, "BEGIN IMMEDIATE"); }
    // Uses sqlite3_exec and ignores its result, since throwing from a destructor during unwinding
    // would end the process.
    ~Transaction() {
        if (!done_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        execute(db_, "COMMIT");
        // Set only after COMMIT succeeds; a COMMIT that throws is still followed by the rollback.
        done_ = true;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

// The board queries must select player id, name, score and run id in this order. The rank is not a
// column: callers count it.
BoardEntry entryOf(const Statement& s, std::int64_t rank) {
    return {rank, s.text(0), s.text(1), s.integer(2), s.text(3)};
}

// A read on a connection of its own, in one transaction: WAL lets it run beside a write, so a
// board read never waits for a verdict's commit.
class ReadTransaction {
public:
    explicit ReadTransaction(SqliteStore& store) : store_(store), db_(store.takeReader()) {
        try {
            execute(db_, "BEGIN");
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the
            // connection must be returned here.
            store_.giveBackReader(db_);
            throw;
        }
    }
    ~ReadTransaction() {
        // Ends the snapshot before the connection can reach another thread. Declare statements
        // after the ReadTransaction, so that they are finalized before this COMMIT.
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        store_.giveBackReader(db_);
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
    sqlite3* db() const { return db_; }

private:
    SqliteStore& store_;
    sqlite3* db_;
};

// Refers to the store, which must outlive it. Both finish() and the destructor lock the store's
// mutex_, so a claim must not be ended by code already holding it.
class SqliteClaim : public RunClaim {
public:
    SqliteClaim(SqliteStore& store, std::int64_t seq, QueuedRun run)
        : store_(store), seq_(seq), run_(std::move(run)) {}
    ~SqliteClaim() override {
        // Also reached when verification threw or finish() failed, since finished_ is set only
        // once the verdict is committed.
        if (!finished_) {
            try {
                store_.releaseClaim(seq_);
            } catch (const StoreError&) {
                // The next start puts it back in the queue.
            }
        }
    }
    const QueuedRun& run() const override { return run_; }
    void finish(const Verdict& verdict) override {
        store_.finishClaim(seq_, verdict);
        finished_ = true;
    }

private:
    SqliteStore& store_;
    std::int64_t seq_;
    QueuedRun run_;
    bool finished_ = false;
};
} // namespace

SqliteStore::SqliteStore(const std::string& path) : path_(path) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open may still yield a handle that carries the message; copy the text before
        // closing it.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StoreError("database " + path + " cannot be opened: " + message);
    }
    try {
        sqlite3_busy_timeout(db_, 5000);
        execute(db_, "PRAGMA journal_mode = WAL");
        execute(db_, "PRAGMA synchronous = FULL");
        execute(db_, "PRAGMA foreign_keys = ON");
        migrate();
        // Whoever was verifying these is gone: they are queued again.
        execute(db_, queries::kSqliteRequeueAll);
    } catch (const StoreError& e) {
        // The destructor will not run after this throw, so the connection is closed here.
        sqlite3_close(db_);
        throw StoreError("database " + path + ": " + e.what());
    }
}

SqliteStore::~SqliteStore() {
    // Closes idle readers only; a borrowed one is not in the list, so no read may still be
    // running.
    for (sqlite3* reader : readers_)
        sqlite3_close(reader);
    sqlite3_close(db_);
}

// Reuses the reader returned last, or opens one outside the lock so that other threads need not
// wait for the file. NOMUTEX is enough because a reader leaves the list while in use and so serves
// one thread at a time.
sqlite3* SqliteStore::takeReader() {
    {
        std::lock_guard lock(readersMutex_);
        if (!readers_.empty()) {
            sqlite3* reader = readers_.back();
            readers_.pop_back();
            return reader;
        }
    }
    sqlite3* reader = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = reader ? sqlite3_errmsg(reader) : "out of memory";
        sqlite3_close(reader);
        throw StoreError("database " + path_ + " cannot be read: " + message);
    }
    sqlite3_busy_timeout(reader, 5000);
    return reader;
}

// The limit is on idle connections, not on reads: if 20 run at once, 20 connections are open, and
// once all are returned 16 are kept and 4 closed.
void SqliteStore::giveBackReader(sqlite3* reader) {
    std::lock_guard lock(readersMutex_);
    if (readers_.size() < kMaxIdleReaders)
        readers_.push_back(reader);
    else
        sqlite3_close(reader);
}

void SqliteStore::migrate() {
    execute(db_, queries::kMigrationsTable);
    std::set<std::int64_t> applied;
    {
        Statement s(db_, queries::kAppliedVersions, {});
        while (s.step())
            applied.insert(s.integer(0));
    }
    refuseNewerSchema(applied, migrations(Dialect::Sqlite));
    for (const Migration& m : migrations(Dialect::Sqlite)) {
        if (applied.count(m.version))
            continue;
        // Each migration commits together with its version record. If versions 1 and 2 are
        // recorded and 3 fails, the next start tries 3 again from its beginning.
        Transaction t(db_);
        // Only the first statement of a string is prepared, so each entry must hold exactly one.
        for (const std::string& sql : m.statements)
            execute(db_, sql.c_str());
        execute(db_, queries::kRecordMigration, {std::int64_t{m.version}, nowMs()});
        t.commit();
    }
}

bool SqliteStore::addPlayer(const NewPlayer& p) {
    std::lock_guard lock(mutex_);
    execute(db_, queries::kInsertPlayer, {p.id, p.name, p.nameKey, p.tokenHash, nowMs()});
    // The change count belongs to the connection, so mutex_ must cover both the insert and this
    // call.
    return sqlite3_changes(db_) == 1;
}

std::optional<std::string> SqliteStore::playerByTokenHash(const std::string& tokenHash) {
    ReadTransaction read(*this);
    sqlite3* db = read.db();
    Statement s(db, queries::kPlayerByToken, {tokenHash});
    if (!s.step())
        return std::nullopt;
    return s.text(0);
}

bool SqliteStore::playerExists(const std::string& id) {
    ReadTransaction read(*this);
    sqlite3* db = read.db();
    Statement s(db, queries::kPlayerExists, {id});
    return s.step();
}

std::string SqliteStore::addRun(const NewRun& r, bool& duplicate) {
    std::lock_guard lock(mutex_);
    execute(db_, queries::kInsertRun,
            {r.id, r.playerId, r.level, r.claimedScore, Blob{r.replay}, r.replayHash, nowMs()});
    // No changed row means the insert was skipped, so the earlier run is looked up by its replay
    // hash.
    duplicate = sqlite3_changes(db_) == 0;
    if (!duplicate)
        return r.id;
    Statement s(db_, queries::kRunByReplay, {r.replayHash});
    // If the insert was skipped for some reason other than a known replay, there is no run to
    // name, and this must not pass for a duplicate.
    if (!s.step())
        throw StoreError("a run was neither added nor found");
    return s.text(0);
}

std::optional<RunStatus> SqliteStore::runStatus(const std::string& id) {
    ReadTransaction read(*this);
    sqlite3* db = read.db();
    Statement s(db, queries::kRunStatus, {id});
    if (!s.step())
        return std::nullopt;
    RunStatus status{s.text(0), s.text(1), s.integer(2), s.text(3), s.text(4)};
    if (status.state == "verifying")
        status.state = "queued";
    return status;
}

std::optional<std::string> SqliteStore::acceptedReplay(const std::string& id) {
    ReadTransaction read(*this);
    sqlite3* db = read.db();
    Statement s(db, queries::kAcceptedReplay, {id});
    if (!s.step())
        return std::nullopt;
    return s.text(0);
}

std::vector<BoardEntry> SqliteStore::top(const std::string& level, int limit) {
    ReadTransaction read(*this);
    sqlite3* db = read.db();
    Statement s(db, queries::kTop, {level, std::int64_t{limit}});
    std::vector<BoardEntry> entries;
    // Ranks follow row order: the first row gets 0 + 1 = 1, the third gets 3. The query must
    // return the best first.
    while (s.step())
        entries.push_back(entryOf(s, static_cast<std::int64_t>(entries.size()) + 1));
    return entries;
}

std::vector<BoardEntry> SqliteStore::around(const std::string& level, const std::string& playerId,
                                            int neighbours) {
    // All five queries share one snapshot, so a verdict committed between them cannot shift the
    // ranks.
    ReadTransaction read(*this);
    sqlite3* db = read.db();
    std::int64_t score = 0;
    std::int64_t seq = 0;
    {
        Statement s(db, queries::kPlayerBest, {level, playerId});
        if (!s.step())
            return {};
        score = s.integer(0);
        seq = s.integer(1);
    }
    // With 4 better runs the rank is 5. For 2 neighbours, the rows above get 4 then 3, are
    // reversed to 3, 4, and are followed by the player's 5 and then 6, 7 below.
    std::int64_t rank = 1;
    {
        Statement s(db, queries::kBetterCount, {level, score, seq});
        if (s.step())
            rank += s.integer(0);
    }
    std::vector<BoardEntry> above;
    {
        // Rows must come nearest first, since ranks count down from the player's and the limit
        // should keep the closest.
        Statement s(db, queries::kAbove, {level, score, seq, std::int64_t{neighbours}});
        while (s.step())
            above.push_back(entryOf(s, rank - 1 - static_cast<std::int64_t>(above.size())));
    }
    std::vector<BoardEntry> entries(above.rbegin(), above.rend());
    {
        Statement s(db, queries::kOwnEntry, {level, playerId});
        if (s.step())
            entries.push_back(entryOf(s, rank));
    }
    {
        Statement s(db, queries::kBelow, {level, score, seq, std::int64_t{neighbours}});
        for (std::int64_t next = rank + 1; s.step(); ++next)
            entries.push_back(entryOf(s, next));
    }
    return entries;
}

std::int64_t SqliteStore::queuedCount() {
    ReadTransaction read(*this);
    sqlite3* db = read.db();
    Statement s(db, queries::kQueuedCount, {});
    return s.step() ? s.integer(0) : 0;
}

std::unique_ptr<RunClaim> SqliteStore::claimRun() {
    std::lock_guard lock(mutex_);
    Statement s(db_, queries::kSqliteClaim, {});
    if (!s.step())
        return nullptr;
    // Copy the columns before stepping again, which invalidates the current row.
    const std::int64_t seq = s.integer(0);
    QueuedRun run{s.text(1), s.text(2), s.integer(3), s.text(4)};
    // RETURNING's change is made once the statement has run to its end.
    while (s.step()) {
    }
    return std::make_unique<SqliteClaim>(*this, seq, std::move(run));
}

void SqliteStore::finishClaim(std::int64_t seq, const Verdict& verdict) {
    std::lock_guard lock(mutex_);
    // Declared after the lock, so a rollback finishes before another thread can use the
    // connection.
    Transaction t(db_);
    execute(
        db_, queries::kRecordVerdict,
        {std::string(verdict.accepted ? "accepted" : "rejected"), verdict.reason, nowMs(), seq});
    // Receives only the run's number, so the score comes from the stored run, not from the
    // verdict. A rejected run leaves the board alone.
    if (verdict.accepted)
        execute(db_, queries::kUpsertBest, {seq});
    t.commit();
}

void SqliteStore::releaseClaim(std::int64_t seq) {
    std::lock_guard lock(mutex_);
    execute(db_, queries::kSqliteRelease, {seq});
}

} // namespace tapstop::server
