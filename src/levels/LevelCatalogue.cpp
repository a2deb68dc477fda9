/*
 * Turns the JSON level list into checked entries in play order and finds them by scene name.
 * Reading stops at the first problem with an error that names the place in the file, so a caller
 * gets a complete catalogue or none. Entries from the file and entries added at run time meet the
 * same limits: a plain name, no duplicates and at most kMaxLevels.
 */
#include "levels/LevelCatalogue.h"

#include "common/PlainName.h"
#include <algorithm>
#include <memory>

#include "common/PlainName.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/scene/AssetLibrary.h"

namespace {

using Json = nlohmann::json;

// Scene names become file names and store keys.
bool plainName(const std::string& name) {
    // The leading :: is needed because this one-parameter function hides the shared one of the
    // same name.
    return ::plainName(name, 64);
}

// A picture stays inside the asset folders.
bool plainAssetPath(const std::string& path) {
    // Two dots are refused anywhere, so a file name such as "a..b.png" fails too.
    return !path.empty() && path.front() != '/' && path.find("..") == std::string::npos &&
           path.find('\\') == std::string::npos;
}

// Reads the fields of one level entry with a type check for each, and sends every problem through
// fail(). A JSON null counts as present and fails the type check.
class EntryReader {
public:
    EntryReader(const Json& entry, std::string file, std::string where)
        : entry_(entry), file_(std::move(file)), where_(std::move(where)) {}

    // Never returns, so callers may use their iterator right after a failed check. Key "name" in
    // the third entry gives "levels.json: /levels/2/name: is missing"; an empty key names the
    // entry itself.
    [[noreturn]] void fail(const std::string& key, const std::string& problem) const {
        throw platform::Error(file_ + ": " + where_ + (key.empty() ? "" : "/" + key) + ": " +
                              problem);
    }
    // `required` asks only for presence: an empty string passes, and a missing optional field also
    // reads as empty.
    std::string text(const char* key, bool required) const {
        const auto it = entry_.find(key);
        if (it == entry_.end()) {
            if (required)
                fail(key, "is missing");
            return {};
        }
        if (!it->is_string())
            fail(key, "must be a string");
        return it->get<std::string>();
    }
    int score(const char* key) const {
        const auto it = entry_.find(key);
        if (it == entry_.end())
            fail(key, "is missing");
        // The range is tested as long long before the value is narrowed to int, so 3000000000 is
        // refused instead of wrapping. A number written as 2.0 is a float in JSON and is refused
        // as well.
        if (!it->is_number_integer() || it->get<long long>() < 0 ||
            it->get<long long>() > 1000000000)
            fail(key, "must be a whole number from 0 to 1000000000");
        return it->get<int>();
    }
    bool flag(const char* key, bool otherwise) const {
        const auto it = entry_.find(key);
        if (it == entry_.end())
            return otherwise;
        if (!it->is_boolean())
            fail(key, "must be true or false");
        return it->get<bool>();
    }

private:
    // Held by reference: the JSON must outlive the reader.
    const Json& entry_;
    std::string file_;
    std::string where_;
};

LevelEntry readEntry(const Json& entry, const std::string& file, const std::string& where) {
    const EntryReader r(entry, file, where);
    // Has to come before the loop, since it.key() throws the JSON library's own error when the
    // entry is an array.
    if (!entry.is_object())
        r.fail("", "must be an object");
    // Unknown keys are errors, so a misspelt optional field such as "pictures" is reported instead
    // of quietly taking its default.
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (it.key() != "name" && it.key() != "title" && it.key() != "reachScoreToUnlock" &&
            it.key() != "lockedAtFirstRun" && it.key() != "leaderboard" && it.key() != "picture")
            r.fail(it.key(), "is not a field of a level");
    LevelEntry level;
    level.Name = r.text("name", true);
    if (!plainName(level.Name))
        r.fail("name", "\"" + level.Name + "\" is not a plain scene name (letters, digits, _ -)");
    level.title = r.text("title", true);
    level.ReachScoreToUnlock = r.score("reachScoreToUnlock");
    level.lockedAtFirstRun = r.flag("lockedAtFirstRun", true);
    level.leaderboardId = r.text("leaderboard", false);
    level.picture = r.text("picture", false);
    if (!level.picture.empty() && !plainAssetPath(level.picture))
        r.fail("picture", "\"" + level.picture + "\" must be a path inside the asset folders");
    return level;
}

} // namespace

LevelCatalogue LevelCatalogue::load(const platform::AssetLibrary& assets) {
    const std::string path = assets.find(kFile);
    if (path.empty())
        throw platform::Error(std::string("The level catalogue ") + kFile +
                              " is in none of the asset folders");
    return fromJson(platform::AssetLibrary::readJson(path), path);
}

LevelCatalogue LevelCatalogue::fromJson(const Json& data, const std::string& file) {
    const auto levels = data.is_object() ? data.find("levels") : data.end();
    if (!data.is_object() || levels == data.end() || !levels->is_array())
        throw platform::Error(file + ": /levels: must be a list of levels");
    if (levels->empty() || levels->size() > kMaxLevels)
        throw platform::Error(file + ": /levels: must list 1 to " + std::to_string(kMaxLevels) +
                              " levels");
    LevelCatalogue catalogue;
    for (std::size_t i = 0; i < levels->size(); ++i) {
        const std::string where = "/levels/" + std::to_string(i);
        LevelEntry entry = readEntry((*levels)[i], file, where);
        // Searches the entries read so far, so the second of two equal names is the one reported.
        if (catalogue.find(entry.Name))
            throw platform::Error(file + ": " + where + "/name: \"" + entry.Name +
                                  "\" is listed twice");
        catalogue.entries_.push_back(std::move(entry));
    }
    return catalogue;
}

LevelCatalogue& LevelCatalogue::of(platform::Engine& engine) {
    return engine.attachment<LevelCatalogue>([&engine] { return load(engine.assets()); });
}

// The pointer leads into the vector, so it must not be kept across add(), which may move the
// entries.
const LevelEntry* LevelCatalogue::find(const std::string& name) const {
    for (const LevelEntry& entry : entries_)
        if (entry.Name == name)
            return &entry;
    return nullptr;
}

// All checks come before the push, so an error leaves the list as it was. The 1000th level is
// accepted and the next one refused.
void LevelCatalogue::add(LevelEntry entry) {
    if (!plainName(entry.Name))
        throw platform::Error("Level \"" + entry.Name + "\" is not a plain scene name");
    if (find(entry.Name))
        throw platform::Error("Level \"" + entry.Name + "\" is in the catalogue already");
    if (entries_.size() >= kMaxLevels)
        throw platform::Error("The level catalogue holds " + std::to_string(kMaxLevels) +
                              " levels already");
    entries_.push_back(std::move(entry));
}
