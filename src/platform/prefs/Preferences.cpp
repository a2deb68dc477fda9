/*
 * Stores typed key-value settings in a single SQLite table whose rows hold a name, a kind number
 * and a value. Construction resolves the path, opens or creates the database, checks it, and
 * prepares four statements that later calls share; a file that fails the checks is renamed aside
 * and an empty store is started in its place. Getters go through read(), which logs a failure so
 * that the caller's fallback is returned, while setters and deletes run through runWrite(), which
 * throws. The shared statements carry bindings and a cursor, so one use must be bound, stepped and
 * reset before the next begins.
 */
#include "platform/prefs/Preferences.h"

#include "platform/core/Error.h"
#include "platform/core/Log.h"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace platform {
namespace {

// Marks the file as ours, so another program's database is never mistaken for an empty store.
constexpr int kApplicationId = 0x54505354;
// Compared for equality on open, so raising it without adding a conversion step makes existing
// stores count as damaged and be set aside.
constexpr int kSchemaVersion = 1;
// Compared verbatim with what the file holds; the CHECK keeps every value true to its type.
constexpr const char* kCreateTable =
    "CREATE TABLE preferences (name TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "value NOT NULL, CHECK ((kind = 0 AND typeof(value) = 'integer' "
    "AND value BETWEEN -2147483648 AND 2147483647) "
    "OR (kind = 1 AND typeof(value) = 'real') OR (kind = 2 AND typeof(value) = 'text'))) "
    "WITHOUT ROWID";
// SQLite retries for this long on a lock held by another connection before the call fails as busy.
constexpr int kBusyTimeoutMs = 2000;
// SQLite forms the names of its side files by appending these to the database's path.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// Raised while checking a file whose content cannot be a store; the file is then kept aside.
struct Damaged {
    // Ends up in the log line or error text that setAside() writes.
    std::string problem;
};

// Extended result codes keep the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xff is 11, SQLITE_CORRUPT. Without the mask such a code would pass for an ordinary read
// error and the file would not be set aside.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string inQuotes(const std::string& path) {
    return "\"" + path + "\"";
}

// Runs one of the fixed queries of the open checks and returns the first column of every row.
std::vector<std::string> firstColumn(sqlite3* db, const char* sql, const std::string& path) {
    sqlite3_stmt* statement = nullptr;
    // The message is copied before the finalize, which may change the connection's error text.
    // Damage raises Damaged, which leads to the file being set aside; other failures, such as a
    // lock that outlasts the timeout, raise Error and leave the file where it is.
    auto raise = [&](int rc) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        if (isDamage(rc))
            throw Damaged{message};
        throw Error("Preferences file " + inQuotes(path) + " could not be read: " + message);
    };
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        raise(rc);
    std::vector<std::string> rows;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        // A NULL column comes back as a null pointer; it is kept as an empty string so the result
        // still has one entry per row.
        const unsigned char* text = sqlite3_column_text(statement, 0);
        rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    if (rc != SQLITE_DONE)
        raise(rc);
    sqlite3_finalize(statement);
    return rows;
}

// No rows, or text that does not start with a number, gives 0.
long long firstNumber(sqlite3* db, const char* sql, const std::string& path) {
    auto rows = firstColumn(db, sql, path);
    return rows.empty() ? 0 : std::atoll(rows.front().c_str());
}

// The link itself is examined, not its target, so a dangling symbolic link still counts as taking
// the name.
bool pathExists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// Moves a file without ever replacing one already at the destination.
bool renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    // The kernel checks the destination and renames in one step, so nothing can appear there in
    // between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two codes mean that the file system or the kernel lacks the flag, and only they lead
    // to the plain rename. Any other failure is final, with errno left for setAside() to report.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // The destination was checked free just before; the store's folder has no other writer.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

Preferences::Preferences(std::string filePath)
    : Preferences(std::move(filePath), Durability::Full) {}

// The path is kept in two forms: filePath_ as given, for messages, and absolutePath_ for SQLite
// and the renames.
Preferences::Preferences(std::string filePath, Durability durability)
    : filePath_(std::move(filePath)), durability_(durability) {
    if (filePath_.empty())
        throw Error("Preferences: no file path given");
    std::error_code ec;
    // An absolute path keeps SQLite from reading names such as ":memory:" as special.
    const fs::path path = fs::absolute(filePath_, ec);
    if (ec)
        throw Error("Preferences file " + inQuotes(filePath_) + ": " + ec.message());
    absolutePath_ = path.string();
    if (path.has_parent_path()) {
        // SQLite creates a missing file but not its folders. The call returns false for a folder
        // that already exists, so the error code is tested instead of the result.
        fs::create_directories(path.parent_path(), ec);
        if (ec)
            throw Error("Preferences file " + inQuotes(filePath_) +
                        ": could not create its folder: " + ec.message());
    }
    // Links are followed here, so a link to a regular file is accepted. A missing file passes too,
    // as open() creates it, while a directory or device is refused before it could be opened or
    // renamed.
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
        throw Error("Preferences file " + inQuotes(filePath_) + " is not a regular file");
    // The destructor does not run for an object whose constructor throws, so the connection has to
    // be released here.
    try {
        open();
    } catch (...) {
        closeConnection();
        throw;
    }
}

Preferences::~Preferences() {
    closeConnection();
}

const std::string& Preferences::filePath() const {
    return filePath_;
}

sqlite3* Preferences::connection() const {
    return db_;
}

// The connection is closed before the rename, so SQLite does not hold the old file while a new one
// is made under its name. A second failure throws rather than setting aside again, which bounds
// the work to two tries. Statements come last because they compile only against an existing
// preferences table.
void Preferences::open() {
    std::string problem;
    if (!tryOpenExisting(problem)) {
        closeConnection();
        setAside(problem);
        std::string again;
        if (!tryOpenExisting(again))
            throw Error("Preferences file " + inQuotes(filePath_) +
                        " could not be started afresh: " + again);
    }
    prepareStatements();
}

// Returns true once the store is open and checked, and false with `problem` filled when its
// content cannot be used. Failures that say nothing about the content throw Error instead. On
// false db_ is still open, and the caller closes it before moving the file.
bool Preferences::tryOpenExisting(std::string& problem) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // A failed open usually still yields a handle, which carries the message and must be closed;
    // the constructor's catch does that. The handle is null only when SQLite could not allocate
    // it.
    int rc = sqlite3_open_v2(absolutePath_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        throw Error("Preferences file " + inQuotes(filePath_) + " could not be opened: " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // The file may come from anywhere: its schema gets no power to run functions or edit itself.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

    // Only Damaged is caught: an Error, from a busy file for example, passes through, so a file
    // that may be sound is not moved away.
    try {
        // Reading the schema is what finds a damaged file, so even this pragma can report one.
        firstColumn(db_,
                    durability_ == Durability::Full ? "PRAGMA synchronous = FULL"
                                                    : "PRAGMA synchronous = OFF",
                    filePath_);
        // The rollback journal then lives in memory: a failed transaction can still be undone, but
        // a crash in the middle of a write can leave the file corrupt.
        if (durability_ == Durability::Throwaway)
            firstColumn(db_, "PRAGMA journal_mode = MEMORY", filePath_);
        // A sound file gives the single row "ok"; otherwise the rows describe problems, and the
        // first one goes into the message.
        const auto check = firstColumn(db_, "PRAGMA quick_check", filePath_);
        if (check.size() != 1 || check.front() != "ok")
            throw Damaged{"integrity check failed: " + (check.empty() ? "" : check.front())};
        // Must come before the checks below: a new file has application id 0 and no table, so
        // unstamped it would be rejected as another program's.
        if (isBlank())
            createSchema();

        const long long applicationId = firstNumber(db_, "PRAGMA application_id", filePath_);
        if (applicationId != kApplicationId)
            throw Damaged{"it is another program's database (application id " +
                          std::to_string(applicationId) + ")"};
        const long long version = firstNumber(db_, "PRAGMA user_version", filePath_);
        if (version != kSchemaVersion)
            throw Damaged{"store version " + std::to_string(version) + ", this build reads " +
                          std::to_string(kSchemaVersion)};
        const auto table = firstColumn(
            db_, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'preferences'",
            filePath_);
        if (table.empty())
            throw Damaged{"it has no preferences table"};
        // SQLite keeps the text of a CREATE TABLE statement as it was written, so even a change of
        // spacing inside kCreateTable would make existing stores fail here.
        if (table.front() != kCreateTable)
            throw Damaged{"its preferences table has the wrong columns"};
        // Code in the file would run on the game's own writes: the game makes none.
        const auto code = firstColumn(
            db_, "SELECT type || ' ' || name FROM sqlite_schema WHERE type IN ('trigger', 'view')",
            filePath_);
        if (!code.empty())
            throw Damaged{"it holds objects the game did not make (" + code.front() + ")"};
    } catch (const Damaged& damaged) {
        problem = damaged.problem;
        return false;
    }
    return true;
}

// A new, empty file: no application id stamped and no tables yet.
bool Preferences::isBlank() const {
    // Both conditions are needed: a database with id 0 that already has tables belongs to
    // something else, and must reach the id check unmodified.
    return firstNumber(db_, "PRAGMA application_id", filePath_) == 0 &&
           firstNumber(db_, "SELECT count(*) FROM sqlite_schema", filePath_) == 0;
}

void Preferences::createSchema() {
    auto exec = [this](const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
            return;
        // The text is copied first because the ROLLBACK below replaces the connection's error
        // message.
        std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        // Autocommit is off only while a transaction is open. Some errors make SQLite roll back by
        // itself, and then there is nothing left to undo.
        if (sqlite3_get_autocommit(db_) == 0)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        fail("create the store", text);
    };
    // Takes the write lock at once, so the blank test and the creation cannot be split by another
    // process.
    exec("BEGIN IMMEDIATE");
    // Another process may have made the store while this one waited for the write lock.
    if (!isBlank()) {
        // Nothing was written; this only releases the lock. The checks in tryOpenExisting() then
        // judge the store the other process made.
        exec("COMMIT");
        return;
    }
    exec(kCreateTable);
    exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
    exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    exec("COMMIT");
}

void Preferences::prepareStatements() {
    select_ = prepare("SELECT kind, value FROM preferences WHERE name = ?1");
    // Serves new and existing keys alike. The kind is replaced with the value, so setString on a
    // key that held an int turns it into a string.
    upsert_ = prepare("INSERT INTO preferences (name, kind, value) VALUES (?1, ?2, ?3) "
                      "ON CONFLICT (name) DO UPDATE SET kind = excluded.kind, "
                      "value = excluded.value");
    delete_ = prepare("DELETE FROM preferences WHERE name = ?1");
    deleteAll_ = prepare("DELETE FROM preferences");
}

sqlite3_stmt* Preferences::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
        fail("prepare its statements", sqlite3_errmsg(db_));
    }
    return statement;
}

// Finalize and close both accept null, so this works after a half-finished open and when called
// twice. Statements go first, since close_v2 keeps the connection alive until the last one is
// finalized.
void Preferences::closeConnection() {
    for (sqlite3_stmt** statement : {&select_, &upsert_, &delete_, &deleteAll_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    // close_v2 waits for statements other modules may still hold before letting go.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Preferences::setAside(const std::string& problem) {
    std::string aside;
    // Takes the first number for which the file name and the three companion names are all free: a
    // lone "p.db.damaged-1-wal" is enough to move on to "p.db.damaged-2".
    for (int n = 1;; ++n) {
        aside = absolutePath_ + ".damaged-" + std::to_string(n);
        bool taken = pathExists(aside);
        for (const char* suffix : kCompanionSuffixes)
            taken = taken || pathExists(aside + suffix);
        if (!taken)
            break;
    }
    // Puts the new suffix on the path as the caller gave it: with "p.db" resolved to "/data/p.db",
    // the aside name "/data/p.db.damaged-1" is shown as "p.db.damaged-1".
    const std::string shownAside = filePath_ + aside.substr(absolutePath_.size());
    // Journals go with their file: left behind, SQLite would apply or discard them on the new one.
    std::vector<std::pair<std::string, std::string>> moves{{absolutePath_, aside}};
    for (const char* suffix : kCompanionSuffixes)
        if (pathExists(absolutePath_ + suffix))
            moves.emplace_back(absolutePath_ + suffix, aside + suffix);
    for (const auto& [from, to] : moves) {
        if (!renameNoReplace(from, to))
            throw Error("Preferences file " + inQuotes(filePath_) + " could not be read (" +
                        problem + ") and could not be kept aside as " + inQuotes(shownAside) +
                        ": " + std::strerror(errno));
    }
    Log::error("Preferences file " + inQuotes(filePath_) + " could not be read (" + problem +
               "); kept it aside as " + inQuotes(shownAside) + " and started an empty store");
}

// False covers both a missing key and a failed read; only the failure is logged.
bool Preferences::read(const std::string& key, Stored& out) const {
    bindKey(select_, key, "read");
    const int rc = sqlite3_step(select_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // As a failed write is: the error is told, and the caller goes on with its fallback.
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_reset(select_);
        Log::error("Preferences file " + inQuotes(filePath_) + ": could not read key " +
                   inQuotes(key) + ": " + message);
        return false;
    }
    const bool found = rc == SQLITE_ROW;
    if (found) {
        out.type = static_cast<ValueType>(sqlite3_column_int(select_, 0));
        // Both numeric fields are filled whatever the kind, through SQLite's own conversions, so a
        // caller must look at `type` before using either.
        out.number = sqlite3_column_int64(select_, 1);
        out.real = sqlite3_column_double(select_, 1);
        if (out.type == ValueType::String) {
            // The text is fetched before its byte count, which then refers to the UTF-8 form.
            // Using the count keeps zero bytes inside the string.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 1));
            out.text.assign(text ? text : "", sqlite3_column_bytes(select_, 1));
        }
    }
    // Resetting ends the read transaction, so other processes are never kept from writing.
    sqlite3_reset(select_);
    return found;
}

// Uses a statement of its own, so the shared ones are left alone. Names sort by their bytes, which
// puts "B" before "a".
std::vector<Preferences::Entry> Preferences::entries() const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name, kind, value FROM preferences ORDER BY name", -1,
                           &statement, nullptr) != SQLITE_OK)
        fail("list its keys", sqlite3_errmsg(db_));
    std::vector<Entry> out;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        Entry e;
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        e.key.assign(name ? name : "", sqlite3_column_bytes(statement, 0));
        // The table's CHECK admits just three kinds and keeps ints within 32 bits, so there is no
        // default case and the plain int read loses nothing.
        switch (static_cast<ValueType>(sqlite3_column_int(statement, 1))) {
        case ValueType::Int:
            e.type = Entry::Type::Int;
            e.number = sqlite3_column_int(statement, 2);
            break;
        case ValueType::Float:
            e.type = Entry::Type::Float;
            e.real = sqlite3_column_double(statement, 2);
            break;
        case ValueType::String: {
            e.type = Entry::Type::String;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
            e.text.assign(text ? text : "", sqlite3_column_bytes(statement, 2));
            break;
        }
        }
        out.push_back(std::move(e));
    }
    // Copied before the finalize, which in turn comes before fail() throws, so the statement is
    // not leaked.
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        fail("list its keys", message);
    return out;
}

// A key that could not be read counts as absent.
bool Preferences::hasKey(const std::string& key) const {
    Stored stored;
    return read(key, stored);
}

// A key holding a float or a string gives the fallback; nothing is converted.
int Preferences::getInt(const std::string& key, int fallback) const {
    Stored stored;
    if (read(key, stored) && stored.type == ValueType::Int)
        return static_cast<int>(stored.number);
    return fallback;
}

float Preferences::getFloat(const std::string& key, float fallback) const {
    Stored stored;
    if (!read(key, stored))
        return fallback;
    // The schema keeps ints within an int, but a real may be any double: one beyond a float's
    // range would be undefined to convert.
    if (stored.type == ValueType::Float)
        return std::abs(stored.real) <= std::numeric_limits<float>::max()
                   ? static_cast<float>(stored.real)
                   : fallback;
    // Ints are accepted as floats, but a float holds whole numbers exactly only up to 16777216: a
    // stored 16777217 reads back as 16777216.
    if (stored.type == ValueType::Int)
        return static_cast<float>(stored.number);
    return fallback;
}

std::string Preferences::getString(const std::string& key, const std::string& fallback) const {
    Stored stored;
    if (read(key, stored) && stored.type == ValueType::String)
        return stored.text;
    return fallback;
}

void Preferences::setInt(const std::string& key, int value) {
    bindKey(upsert_, key, "write");
    sqlite3_bind_int(upsert_, 2, static_cast<int>(ValueType::Int));
    sqlite3_bind_int(upsert_, 3, value);
    runWrite(upsert_, "write key " + inQuotes(key));
}

void Preferences::setFloat(const std::string& key, float value) {
    // SQLite turns NaN into NULL, which the NOT NULL column would refuse with a less helpful
    // message. Testing before bindKey() leaves the shared statement untouched.
    if (std::isnan(value))
        fail("write key " + inQuotes(key), "the value is not a number");
    bindKey(upsert_, key, "write");
    sqlite3_bind_int(upsert_, 2, static_cast<int>(ValueType::Float));
    // The value column has no declared type, so SQLite converts nothing: 3.0 stays a real and
    // passes the CHECK for its kind.
    sqlite3_bind_double(upsert_, 3, value);
    runWrite(upsert_, "write key " + inQuotes(key));
}

void Preferences::setString(const std::string& key, const std::string& value) {
    bindKey(upsert_, key, "write");
    sqlite3_bind_int(upsert_, 2, static_cast<int>(ValueType::String));
    // The explicit size keeps embedded zero bytes, and SQLITE_TRANSIENT makes SQLite take its own
    // copy. Binding fails when the string exceeds SQLite's length limit; runWrite() is then not
    // reached, so the key already bound is cleared here.
    if (sqlite3_bind_text64(upsert_, 3, value.data(), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db_);
        sqlite3_clear_bindings(upsert_);
        fail("write key " + inQuotes(key), message);
    }
    runWrite(upsert_, "write key " + inQuotes(key));
}

// Binds one entry without running it. A throw can leave the statement partly bound, which
// replaceAll() clears.
void Preferences::bindValue(const Entry& entry) {
    bindKey(upsert_, entry.key, "write");
    const std::string action = "write key " + inQuotes(entry.key);
    switch (entry.type) {
    case Entry::Type::Int:
        sqlite3_bind_int(upsert_, 2, static_cast<int>(ValueType::Int));
        sqlite3_bind_int(upsert_, 3, entry.number);
        break;
    case Entry::Type::Float:
        if (std::isnan(entry.real))
            fail(action, "the value is not a number");
        sqlite3_bind_int(upsert_, 2, static_cast<int>(ValueType::Float));
        sqlite3_bind_double(upsert_, 3, entry.real);
        break;
    case Entry::Type::String:
        sqlite3_bind_int(upsert_, 2, static_cast<int>(ValueType::String));
        if (sqlite3_bind_text64(upsert_, 3, entry.text.data(), entry.text.size(), SQLITE_TRANSIENT,
                                SQLITE_UTF8) != SQLITE_OK)
            fail(action, sqlite3_errmsg(db_));
        break;
    }
}

// Does no rollback of its own; a caller that opened a transaction has to end it.
void Preferences::exec(const char* sql, const std::string& action) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return;
    const std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    fail(action, text);
}

// All or nothing: on any failure the previous keys are kept. An empty list leaves an empty store,
// and of entries with the same key the last one wins through the upsert. The BEGIN stays outside
// the try because, if it fails, there is no transaction to undo.
void Preferences::replaceAll(const std::vector<Entry>& entries) {
    // One commit for all: thousands of values synced one by one took over a minute.
    exec("BEGIN IMMEDIATE", "replace all keys");
    try {
        runWrite(deleteAll_, "delete all keys");
        for (const Entry& e : entries) {
            bindValue(e);
            runWrite(upsert_, "write key " + inQuotes(e.key));
        }
        exec("COMMIT", "replace all keys");
    } catch (...) {
        // bindValue() can throw after the key is bound, before runWrite() has had the chance to
        // clear it.
        sqlite3_clear_bindings(upsert_);
        if (sqlite3_get_autocommit(db_) == 0)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Deleting a key that does not exist succeeds, as a DELETE matching no row still ends with
// SQLITE_DONE.
void Preferences::deleteKey(const std::string& key) {
    bindKey(delete_, key, "delete");
    runWrite(delete_, "delete key " + inQuotes(key));
}

void Preferences::deleteAll() {
    runWrite(deleteAll_, "delete all keys");
}

void Preferences::bindKey(sqlite3_stmt* statement, const std::string& key, const char* verb) const {
    // SQLite refuses to bind to a statement that is still part way through its rows, so it is
    // rewound first.
    sqlite3_reset(statement);
    if (sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK)
        fail(std::string(verb) + " key " + inQuotes(key), sqlite3_errmsg(db_));
}

void Preferences::runWrite(sqlite3_stmt* statement, const std::string& action) const {
    const int rc = sqlite3_step(statement);
    // Copied before the reset and before any throw, so the statement is ready for its next use
    // even after a failed write.
    std::string message = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    // Values are copied at bind time; dropping them keeps large strings from lingering.
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_DONE)
        fail(action, message);
}

// Does not return; callers such as prepare() rely on the throw to stop them from going on with a
// failed result.
void Preferences::fail(const std::string& action, const std::string& message) const {
    throw Error("Preferences file " + inQuotes(filePath_) + ": could not " + action + ": " +
                message);
}

// Only picks the path: an explicit override is returned unchanged, then XDG_DATA_HOME is tried,
// then HOME. With HOME as "/home/player" and no XDG value, the folder lies under
// "/home/player/.local/share".
std::string defaultDataDirectory(const std::string& overrideDir) {
    if (!overrideDir.empty())
        return overrideDir;
    // The XDG rules say a relative value is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return (fs::path(xdg) / "tapstop").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0')
        return (fs::path(home) / ".local" / "share" / "tapstop").string();
    throw Error("No folder for the game's data: HOME is not set; pass --data-dir DIR");
}

} // namespace platform
