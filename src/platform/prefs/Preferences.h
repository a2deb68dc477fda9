#pragma once

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// Persistent key-value store of int, float and string values in one SQLite file.
//
// Each value keeps the type it was written with. Reads across types: getFloat of an int value
// returns it converted to float; getInt of a float or string value, and getString of an int or
// float value, return the fallback. An absent key reads as the fallback (0, 0.0f, "" by default).
// Keys compare exactly (case-sensitive, byte for byte).
//
// Every write is committed (synchronous=FULL) before it returns, so it survives the process being
// killed right after. A failed write (disk full, I/O error, file locked by another process)
// raises platform::Error naming the file and the key; a failed read is logged as an error naming
// them and reads as an absent key, so play goes on with the fallback. Use from one thread at a
// time.
class Preferences {
public:
    // Opens (or creates) the store file, creating missing parent folders. A file that cannot be
    // read as a store (not a database, damaged, another program's database, or one holding
    // triggers or views, which the game never makes) is reported in one
    // error line, renamed aside untouched to "<file>.damaged-<n>" with the lowest n that overwrites
    // nothing, and the store starts empty in a fresh file at the original path. Raises
    // platform::Error when no store can be opened at the path at all (a folder is in the way, no
    // permission, locked by another process).
    explicit Preferences(std::string filePath);
    // A store thrown away with its folder (a replay's, a test's): the same values, but a write
    // waits for no disk, since nothing of it must survive a crash.
    enum class Durability { Full, Throwaway };
    Preferences(std::string filePath, Durability durability);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The path as given to the constructor.
    const std::string& filePath() const;

    bool hasKey(const std::string& key) const;
    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0.0f) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;

    // Replaces any earlier value under the key, whatever its type. Durable when it returns.
    // setFloat refuses NaN (raises platform::Error): it cannot be stored as a number.
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    // One stored value with its type, as entries() lists them.
    struct Entry {
        enum class Type { Int, Float, String };
        std::string key;
        Type type = Type::Int;
        int number = 0;
        // As held: a hand-edited value may lie beyond a float's range, which getFloat reads as
        // its fallback.
        double real = 0.0;
        std::string text;
    };
    // Every stored value, in key order, keys and texts byte for byte: a snapshot to restore
    // elsewhere (replays). Raises platform::Error when the store cannot be read.
    std::vector<Entry> entries() const;
    // Replaces every stored value with `entries` in one transaction: all or nothing, durable
    // when it returns. Raises platform::Error naming the first entry that cannot be written.
    void replaceAll(const std::vector<Entry>& entries);

    // Removes one key (nothing happens when it is absent), or every key. Other tables kept in the
    // same file, such as the local leaderboard, are left alone.
    void deleteKey(const std::string& key);
    void deleteAll();

    // The open connection, for engine modules that keep their own tables in the same file (the
    // local leaderboard). Owned by the store and valid for its lifetime: prepare statements on it
    // with bound parameters, finalize them, never close it, and leave the "preferences" table and
    // the file's application id and user version to the store.
    sqlite3* connection() const;

private:
    enum class ValueType { Int = 0, Float = 1, String = 2 };

    struct Stored {
        ValueType type = ValueType::Int;
        long long number = 0;
        double real = 0.0;
        std::string text;
    };

    void open();
    // False with the problem filled in when the file's content cannot be a store.
    bool tryOpenExisting(std::string& problem);
    bool isBlank() const;
    void createSchema();
    void prepareStatements();
    sqlite3_stmt* prepare(const char* sql);
    void closeConnection();
    void setAside(const std::string& problem);
    bool read(const std::string& key, Stored& out) const;
    void bindKey(sqlite3_stmt* statement, const std::string& key, const char* verb) const;
    void runWrite(sqlite3_stmt* statement, const std::string& action) const;
    void bindValue(const Entry& entry);
    void exec(const char* sql, const std::string& action);
    [[noreturn]] void fail(const std::string& action, const std::string& message) const;

    std::string filePath_;
    std::string absolutePath_;
    Durability durability_ = Durability::Full;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
};

// The user's data folder: overrideDir when non-empty (the --data-dir option), else
// $XDG_DATA_HOME/tapstop when that is an absolute path, else ~/.local/share/tapstop. Raises
// platform::Error when no home folder can be found. The folder is not created here.
std::string defaultDataDirectory(const std::string& overrideDir = "");

} // namespace platform
