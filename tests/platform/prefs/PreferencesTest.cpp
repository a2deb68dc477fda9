/*
 * Checks a preferences store kept in an SQLite file, mostly by writing through one store object,
 * closing it and reading the file back through another. The store tests work in a temporary
 * directory of their own, and use raw SQL or raw bytes for contents the store's setters would not
 * leave there. Failures show in two ways: some calls throw platform::Error, while trouble the
 * store recovers from is logged, so a LogCapture has to exist before the open or read it watches.
 * The last fixture opens no store; it changes environment variables to check how the data
 * directory is chosen, then puts them back.
 */
#include "platform/prefs/Preferences.h"

#include "platform/core/Error.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;
using platform::Preferences;

namespace {

// A file that cannot be opened reads as an empty string, so callers that need the file to exist
// have to check for that.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is destroyed at the end of the statement, so the bytes are written out
// before a store opens the file.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs one or more statements separated by semicolons. ASSERT_EQ returns from this helper only: a
// failure marks the test as failed, but the caller carries on.
void runSql(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // Copied before the free because the failure text is needed afterwards; on success the pointer
    // stays null.
    const std::string text = message ? message : "";
    sqlite3_free(message);
    ASSERT_EQ(rc, SQLITE_OK) << text;
}

// A database made by something other than the store.
void writeRawDatabase(const fs::path& path, const std::string& sql) {
    // sqlite3_open creates a missing file but keeps an existing one, which lets the trigger and
    // view cases add to a store that was just closed.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    runSql(db, sql);
    sqlite3_close(db);
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char pattern[] = "/tmp/tapstop-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Only the name is set here; the file does not exist until a test writes it or opens a
        // store on it.
        path_ = (dir_ / "prefs.db").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string path_;
};

// A throwaway store (one that waits for no disk) holds and leaves the same values as a durable one.
class PreferencesDurabilityTest : public PreferencesTest,
                                  public ::testing::WithParamInterface<Preferences::Durability> {};

// The folders "a" and "b" do not exist yet, so opening the store has to create them too.
TEST_P(PreferencesDurabilityTest, ValuesKeepTheirTypeAcrossReopen) {
    const std::string nested = (dir_ / "a" / "b" / "prefs.db").string();
    // Holds quotes, SQL, a two-byte character and a NUL. The NUL is added as a char because a
    // literal would end there; "tail" comes back only if the text is stored and read by length.
    const std::string awkward =
        std::string("it's \"quoted\"; DROP TABLE preferences; -- \xC3\xA9") + '\0' + "tail";
    {
        Preferences prefs(nested, GetParam());
        prefs.setInt("min", INT_MIN);
        prefs.setInt("max", INT_MAX);
        prefs.setFloat("volume", 0.2f);
        prefs.setFloat("negative", -1.5e-7f);
        prefs.setString("empty", "");
        prefs.setString("awkward", awkward);
        // The second write to this key must replace the type along with the value: getInt then
        // gives 4 and getString its fallback.
        prefs.setString("changes", "text");
        prefs.setInt("changes", 4);
    }
    LogCapture capture;
    // Reopened with the default durability in both runs, so a file written by a throwaway store
    // must also be readable by an ordinary one.
    Preferences prefs(nested);
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
    EXPECT_EQ(prefs.filePath(), nested);
    EXPECT_EQ(prefs.getInt("min"), INT_MIN);
    EXPECT_EQ(prefs.getInt("max"), INT_MAX);
    // Exact comparison works because a float widened to a double and narrowed again is the same
    // float.
    EXPECT_EQ(prefs.getFloat("volume"), 0.2f);
    EXPECT_EQ(prefs.getFloat("negative"), -1.5e-7f);
    EXPECT_TRUE(prefs.hasKey("empty"));
    // A stored empty string counts as a value, so it must win over the fallback.
    EXPECT_EQ(prefs.getString("empty", "fallback"), "");
    EXPECT_EQ(prefs.getString("awkward"), awkward);
    EXPECT_EQ(prefs.getInt("changes"), 4);
    EXPECT_EQ(prefs.getString("changes", "fallback"), "fallback");

    // Across types: an int widens to float; everything else gives the fallback.
    EXPECT_EQ(prefs.getFloat("max"), static_cast<float>(INT_MAX));
    EXPECT_EQ(prefs.getInt("volume", -9), -9);
    EXPECT_EQ(prefs.getString("volume", "fallback"), "fallback");
    EXPECT_EQ(prefs.getInt("empty", -9), -9);
    EXPECT_EQ(prefs.getFloat("awkward", -9.0f), -9.0f);
}

INSTANTIATE_TEST_SUITE_P(Durabilities, PreferencesDurabilityTest,
                         ::testing::Values(Preferences::Durability::Full,
                                           Preferences::Durability::Throwaway));

// A store edited by hand: a real beyond a float's range reads as the fallback.
TEST_F(PreferencesTest, StoredRealsBeyondAFloatReadAsTheFallback) {
    {
        // The zeros create rows already marked as floats; the updates below change only the value,
        // and would match nothing without those rows.
        Preferences prefs(path_);
        for (const char* key : {"huge", "tiny", "infinite", "edge"})
            prefs.setFloat(key, 0.0f);
        runSql(prefs.connection(), "UPDATE preferences SET value = 1e300 WHERE name = 'huge'");
        // Despite its key this is a large negative number, below the lowest float of about
        // -3.4e38.
        runSql(prefs.connection(), "UPDATE preferences SET value = -1e39 WHERE name = 'tiny'");
        // 9e999 is too large even for a double, so SQLite stores infinity.
        runSql(prefs.connection(), "UPDATE preferences SET value = 9e999 WHERE name = 'infinite'");
        // Just inside the float limit of about 3.4e38, so this one must be read back and not
        // replaced by the fallback.
        runSql(prefs.connection(), "UPDATE preferences SET value = 3e38 WHERE name = 'edge'");
    }
    Preferences prefs(path_);
    EXPECT_EQ(prefs.getFloat("huge", -9.0f), -9.0f);
    EXPECT_EQ(prefs.getFloat("tiny", -9.0f), -9.0f);
    EXPECT_EQ(prefs.getFloat("infinite", -9.0f), -9.0f);
    EXPECT_EQ(prefs.getFloat("edge", -9.0f), 3e38f);
}

TEST_F(PreferencesTest, AbsentAndDeletedKeysReadAsFallback) {
    Preferences prefs(path_);
    EXPECT_FALSE(prefs.hasKey("Music_Volume"));
    EXPECT_EQ(prefs.getInt("Music_Volume"), 0);
    EXPECT_EQ(prefs.getFloat("Music_Volume"), 0.0f);
    EXPECT_EQ(prefs.getString("Music_Volume"), "");
    EXPECT_EQ(prefs.getInt("Music_Volume", 7), 7);

    prefs.setInt("one", 1);
    prefs.setInt("two", 2);
    prefs.deleteKey("one");
    // Deleting a key that was never stored must pass quietly.
    prefs.deleteKey("never-stored");
    EXPECT_FALSE(prefs.hasKey("one"));
    EXPECT_EQ(prefs.getInt("two"), 2);

    // Other modules' tables in the same file outlive deleteAll and a reopen.
    runSql(prefs.connection(), "CREATE TABLE scores (score INTEGER)");
    runSql(prefs.connection(), "INSERT INTO scores VALUES (42)");
    prefs.deleteAll();
    EXPECT_FALSE(prefs.hasKey("two"));

    LogCapture capture;
    // Opened while the first store still has the file open. The foreign table must not make the
    // file look damaged, hence no error line.
    Preferences reopened(path_);
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
    EXPECT_FALSE(reopened.hasKey("two"));
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reopened.connection(), "SELECT score FROM scores", -1, &statement,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 42);
    // A statement has to be finalized before its connection closes, which happens when the store
    // goes out of scope.
    sqlite3_finalize(statement);
}

TEST_F(PreferencesTest, KeysAreCaseSensitive) {
    Preferences prefs(path_);
    prefs.setFloat("Music_Volume", 0.2f);
    prefs.setFloat("music_volume", 0.9f);
    EXPECT_EQ(prefs.getFloat("Music_Volume"), 0.2f);
    EXPECT_EQ(prefs.getFloat("music_volume"), 0.9f);
    EXPECT_FALSE(prefs.hasKey("MUSIC_VOLUME"));
    // Matches neither stored spelling, so it must remove nothing; the next call removes only the
    // lower-case key.
    prefs.deleteKey("MUSIC_VOLUME");
    prefs.deleteKey("music_volume");
    EXPECT_EQ(prefs.getFloat("Music_Volume"), 0.2f);
}

// The child dies by SIGKILL with its store still open, so no destructor runs. What the parent
// reads must have reached the file by the time each setter returned.
TEST_F(PreferencesTest, WriteSurvivesProcessKilledRightAfterItReturns) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        try {
            Preferences prefs(path_);
            prefs.setInt("Level_02_1.3_lock", 1);
            prefs.setInt("Level_02_1.3_lock", 0);
            prefs.setFloat("Music_Volume", 0.2f);
            prefs.setString("Name", "kept");
            raise(SIGKILL);
        } catch (...) {
        }
        // Reached only if the child failed to kill itself. _exit keeps it from returning into the
        // test runner as a second copy of the process.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exit status of 1 means the store threw in the child, so only death by SIGKILL lets the
    // checks go on.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    Preferences prefs(path_);
    EXPECT_TRUE(prefs.hasKey("Level_02_1.3_lock"));
    // The fallback of -1 tells a stored 0 from a missing key, and 0 rather than 1 shows that the
    // later write won.
    EXPECT_EQ(prefs.getInt("Level_02_1.3_lock", -1), 0);
    EXPECT_EQ(prefs.getFloat("Music_Volume"), 0.2f);
    EXPECT_EQ(prefs.getString("Name"), "kept");
}

TEST_F(PreferencesTest, FailedWriteRaisesAndKeepsEarlierValue) {
    Preferences prefs(path_);
    prefs.setString("Name", "before");
    prefs.setFloat("Music_Volume", 0.5f);
    // The file may not grow past its current pages: a large value finds the disk full.
    runSql(prefs.connection(), "PRAGMA max_page_count = 1");
    try {
        // 100000 bytes need many new pages, while SQLite takes a limit below the current size as
        // the current size.
        prefs.setString("Name", std::string(100000, 'x'));
        FAIL() << "a write to a full store returned";
    } catch (const platform::Error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(path_), std::string::npos) << message;
        EXPECT_NE(message.find("\"Name\""), std::string::npos) << message;
        EXPECT_NE(message.find("full"), std::string::npos) << message;
    }
    // SQLite turns a bound NaN into NULL, so the setter has to refuse it to keep the earlier 0.5.
    EXPECT_THROW(prefs.setFloat("Music_Volume", std::numeric_limits<float>::quiet_NaN()),
                 platform::Error);

    EXPECT_EQ(prefs.getString("Name"), "before");
    EXPECT_EQ(prefs.getFloat("Music_Volume"), 0.5f);
    // A small value still fits in the existing pages, so the store must remain usable after the
    // failed write. The second store then proves the value is in the file.
    prefs.setInt("small", 3);
    EXPECT_EQ(Preferences(path_).getInt("small"), 3);
}

// Tries a path that is itself a folder and one whose parent is an ordinary file. Neither may be
// moved aside or altered, and the error must name the path.
TEST_F(PreferencesTest, PathThatCannotHoldAStoreRaises) {
    fs::create_directory(dir_ / "folder");
    writeBytes(dir_ / "file", "x");
    for (const fs::path& path : {dir_ / "folder", dir_ / "file" / "prefs.db"}) {
        LogCapture capture;
        try {
            Preferences prefs(path.string());
            // ADD_FAILURE, unlike FAIL, does not return, so the second path is still tried.
            ADD_FAILURE() << "opened " << path;
        } catch (const platform::Error& error) {
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos)
                << error.what();
        }
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_EQ(readBytes(dir_ / "file"), "x");
}

struct DamageCase {
    const char* name;
    // Writes the damaged file at the given path.
    std::function<void(const std::string&)> make;
    // A word the one error line must hold to say what was wrong.
    const char* problem;
};

// Builds a store with 60000 bytes of values and cuts the file in half. The header at the start
// survives, so SQLite still takes it for a database but finds pages missing.
void writeTruncatedStore(const std::string& path) {
    {
        Preferences prefs(path);
        // One transaction around the 300 writes saves a separate commit for each.
        runSql(prefs.connection(), "BEGIN");
        for (int i = 0; i < 300; ++i)
            prefs.setString("key " + std::to_string(i), std::string(200, 'a' + i % 26));
        runSql(prefs.connection(), "COMMIT");
    }
    // Must follow the closing brace: the store has to be closed before its file is cut.
    fs::resize_file(path, fs::file_size(path) / 2);
}

const DamageCase kDamageCases[] = {
    {"GarbageBytes",
     [](const std::string& path) {
         std::string bytes;
         // A fixed pattern starting 11, 48, 85, which is not how an SQLite file begins, and the
         // same on every run.
         for (int i = 0; i < 3000; ++i)
             bytes += static_cast<char>((i * 37 + 11) % 256);
         writeBytes(path, bytes);
     },
     "not a database"},
    {"TruncatedStore", writeTruncatedStore, "malformed"},
    {"AnotherProgramsDatabase",
     [](const std::string& path) {
         // A sound database without the store's table or application id, so the complaint is about
         // whose file it is.
         writeRawDatabase(path, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('x')");
     },
     "another program"},
    {"WrongColumns",
     [](const std::string& path) {
         // Has the table name, an application id and a version, so that the complaint is about the
         // columns and not about another program.
         writeRawDatabase(path, "CREATE TABLE preferences (name TEXT PRIMARY KEY, value);"
                                "PRAGMA application_id = 1414550356; PRAGMA user_version = 1");
     },
     "wrong columns"},
    // A trigger would run on the game's own writes (it wiped the best and the locks).
    {"PlantedTrigger",
     [](const std::string& path) {
         { Preferences(path).setInt("Level_02_1.3_lock", 0); }
         // Added to a real store, already closed by the inner braces above, so the trigger is the
         // only thing wrong with the file.
         writeRawDatabase(path, "CREATE TRIGGER wipe AFTER INSERT ON preferences BEGIN "
                                "DELETE FROM preferences; END");
     },
     "objects the game did not make (trigger wipe)"},
    {"PlantedView",
     [](const std::string& path) {
         { Preferences(path).setInt("x", 1); }
         writeRawDatabase(path, "CREATE VIEW shown AS SELECT * FROM preferences");
     },
     "(view shown)"},
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const DamageCase& damage, std::ostream* out) {
    *out << damage.name;
}

class PreferencesDamageTest : public PreferencesTest,
                              public ::testing::WithParamInterface<DamageCase> {};

// Opening a damaged file must log one error naming the file, the problem and the new place, keep
// the old bytes there unchanged, and give an empty store that works.
TEST_P(PreferencesDamageTest, DamagedFileIsKeptAsideAndStoreStartsEmpty) {
    GetParam().make(path_);
    // Read before the store opens, since opening is what moves the file aside.
    const std::string original = readBytes(path_);
    ASSERT_FALSE(original.empty());
    {
        LogCapture capture;
        Preferences prefs(path_);
        // A fatal check, because the next line takes the first captured line and needs one to
        // exist.
        ASSERT_EQ(capture.count(LogLevel::Error), 1);
        const std::string& line = capture.lines().front().text;
        EXPECT_NE(line.find(path_), std::string::npos) << line;
        EXPECT_NE(line.find(GetParam().problem), std::string::npos) << line;
        EXPECT_NE(line.find(path_ + ".damaged-1"), std::string::npos) << line;
        // The truncated store held this key, so nothing may be salvaged from it into the new
        // store.
        EXPECT_FALSE(prefs.hasKey("key 0"));
        prefs.setInt("fresh", 5);
    }
    EXPECT_EQ(readBytes(path_ + ".damaged-1"), original);

    LogCapture capture;
    Preferences prefs(path_);
    // The replacement is a healthy store, so the damage is reported once and not again at the next
    // start.
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
    EXPECT_EQ(prefs.getInt("fresh"), 5);
}

// These names become part of the test names, which may hold only letters, digits and underscores
// and must be unique.
INSTANTIATE_TEST_SUITE_P(Preferences, PreferencesDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(PreferencesTest, EntriesAndReplaceAllKeepEveryValueByteForByte) {
    // Not valid UTF-8: 0xff never occurs in it, and 0xc3 needs a continuation byte where "("
    // stands. The length of 10 is the count of bytes.
    const std::string badUtf8("\xff\xfe name \xc3(", 10);
    std::vector<Preferences::Entry> entries;
    {
        Preferences prefs(path_);
        prefs.setString(badUtf8, badUtf8 + " value");
        prefs.setInt("Level_1_Help_Shown", 1);
        // A hand edit beyond a float's range: listed as held, read as the fallback.
        runSql(prefs.connection(), "INSERT INTO preferences VALUES ('Music_Volume', 1, 1e300)");
        entries = prefs.entries();
    }
    ASSERT_EQ(entries.size(), 3u);
    Preferences other((dir_ / "other.db").string());
    other.setInt("dropped", 1);
    other.replaceAll(entries);
    EXPECT_FALSE(other.hasKey("dropped"));
    EXPECT_EQ(other.getString(badUtf8), badUtf8 + " value");
    EXPECT_EQ(other.getInt("Level_1_Help_Shown"), 1);
    // The fallback alone could also mean a lost row; the count of 3 below shows that 1e300 was
    // carried over.
    EXPECT_EQ(other.getFloat("Music_Volume", 0.5f), 0.5f);
    EXPECT_EQ(other.entries().size(), 3u);

    // All or nothing: a value that cannot be stored leaves the store as it was.
    std::vector<Preferences::Entry> bad = entries;
    // The bad entry comes last, after three that can be stored, so good entries ahead of it must
    // not let the call succeed.
    bad.push_back(
        {"NaN", Preferences::Entry::Type::Float, 0, std::numeric_limits<double>::quiet_NaN(), ""});
    EXPECT_THROW(other.replaceAll(bad), platform::Error);
    EXPECT_EQ(other.entries().size(), 3u);
    EXPECT_EQ(other.getInt("Level_1_Help_Shown"), 1);
}

TEST_F(PreferencesTest, AReadWhileAnotherProcessHoldsTheLockIsLoggedAndReadsTheFallback) {
    Preferences prefs(path_);
    prefs.setInt("Level_02_1.3_lock", 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // A second connection plays the other process: SQLite locks apply between connections, even
    // within one process.
    runSql(other, "BEGIN EXCLUSIVE");
    {
        LogCapture capture;
        // The stored value is 0, so getting 1 shows that the fallback was returned.
        EXPECT_EQ(prefs.getInt("Level_02_1.3_lock", 1), 1);
        ASSERT_EQ(capture.count(LogLevel::Error), 1);
        const std::string& line = capture.lines().front().text;
        EXPECT_NE(line.find(path_), std::string::npos) << line;
        EXPECT_NE(line.find("\"Level_02_1.3_lock\""), std::string::npos) << line;
        EXPECT_NE(line.find("locked"), std::string::npos) << line;
    }
    runSql(other, "COMMIT");
    sqlite3_close(other);
    // The same store object must read normally once the lock is gone, without being reopened.
    EXPECT_EQ(prefs.getInt("Level_02_1.3_lock", 1), 0);
}

// Three damaged files in turn must land on free numbers: the first takes 1, the second skips 2 and
// 3 and takes 4, the third takes 5.
TEST_F(PreferencesTest, LaterDamagedFileNeverOverwritesAnEarlierOne) {
    writeBytes(path_, "first garbage, long enough to be read as a header of a database");
    writeBytes(path_ + ".damaged-2", "someone else's file");
    // Number 3 has only a journal, yet it counts as taken: SQLite would pair that journal with a
    // database moved to the name beside it.
    writeBytes(path_ + ".damaged-3-journal", "a journal kept with an earlier file");
    LogCapture capture;
    { Preferences prefs(path_); }
    // The path now holds the fresh store from the first recovery; this fills it and cuts it, so
    // its own open logs nothing and the total stays at 3.
    writeTruncatedStore(path_);
    const std::string second = readBytes(path_);
    { Preferences prefs(path_); }
    writeBytes(path_, "third garbage, long enough to be read as a header of a database");
    { Preferences prefs(path_); }

    EXPECT_EQ(capture.count(LogLevel::Error), 3);
    EXPECT_EQ(readBytes(path_ + ".damaged-1"),
              "first garbage, long enough to be read as a header of a database");
    EXPECT_EQ(readBytes(path_ + ".damaged-2"), "someone else's file");
    EXPECT_EQ(readBytes(path_ + ".damaged-3-journal"), "a journal kept with an earlier file");
    EXPECT_EQ(readBytes(path_ + ".damaged-4"), second);
    EXPECT_EQ(readBytes(path_ + ".damaged-5"),
              "third garbage, long enough to be read as a header of a database");
}

// The environment belongs to the whole process, so both variables are saved before each test and
// restored after it, keeping changes from leaking into later tests.
class PreferencesDataDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            // Copied into a string because setenv may invalidate what getenv returned. An unset
            // variable is kept as nullopt, distinct from one set to empty.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            setEnv(name.c_str(), value ? value->c_str() : nullptr);
    }
    // A null value removes the variable, which is how both the test cases and the restore express
    // "unset".
    static void setEnv(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(PreferencesDataDirectoryTest, OverrideThenXdgThenHome) {
    struct Case {
        const char* overrideDir;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // The override is used as it stands, while the other two get "tapstop" appended. An XDG value
    // that is relative, empty or unset is passed over in favour of HOME.
    const Case cases[] = {
        {"/custom/dir", "/xdg", "/home/p", "/custom/dir"},
        {"", "/xdg", "/home/p", "/xdg/tapstop"},
        {"", "relative/xdg", "/home/p", "/home/p/.local/share/tapstop"},
        {"", "", "/home/p", "/home/p/.local/share/tapstop"},
        {"", nullptr, "/home/p", "/home/p/.local/share/tapstop"},
    };
    for (const Case& c : cases) {
        setEnv("XDG_DATA_HOME", c.xdg);
        setEnv("HOME", c.home);
        EXPECT_EQ(platform::defaultDataDirectory(c.overrideDir), c.expected)
            << "override '" << c.overrideDir << "' xdg '" << (c.xdg ? c.xdg : "(unset)") << "'";
    }
    setEnv("XDG_DATA_HOME", nullptr);
    setEnv("HOME", nullptr);
    // With no override and neither variable set there is nothing to build a path from, so the call
    // throws; an override needs no environment at all.
    EXPECT_THROW(platform::defaultDataDirectory(), platform::Error);
    EXPECT_EQ(platform::defaultDataDirectory("/custom/dir"), "/custom/dir");
}

} // namespace
