/*
 * Holds the JSON schema for player levels against the code that reads them, so the two cannot
 * drift apart unnoticed. One test compares the names listed in the schema with the lists the code
 * uses. The other makes small edits to the documented level and puts the result to both the schema
 * and readPlayerLevel(), which must give the same verdict.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "levels/player/PlayerLevelCheck.h"
#include "levels/player/PlayerLevelParts.h"
#include "levels/player/PlayerLevelTestSupport.h"
#include "levels/player/SchemaSubset.h"

namespace tapstop::test {
namespace {

using nlohmann::json;

// Copies into std::string, so that the comparisons below are of the text and not of the pointers.
std::vector<std::string> names(std::span<const char* const> list) {
    return {list.begin(), list.end()};
}

// at() throws when the pointer leads nowhere, so an enum that was moved or removed fails the test
// instead of comparing as empty.
std::vector<std::string> schemaEnum(const json& schema, const char* pointer) {
    return schema.at(json::json_pointer(pointer)).get<std::vector<std::string>>();
}

TEST(LevelSchemaTest, TheSchemaNamesWhatTheCheckerKnows) {
    const json schema = levelSchema();
    std::vector<std::string> keys;
    for (auto it = schema["properties"].begin(); it != schema["properties"].end(); ++it)
        keys.push_back(it.key());
    const std::vector<const char*> topKeys = playerLevelKeys();
    std::vector<std::string> known(topKeys.begin(), topKeys.end());
    // Both lists of keys are sorted because their order carries no meaning. The enums below are
    // compared as they stand, so there the order has to match too.
    std::sort(keys.begin(), keys.end());
    std::sort(known.begin(), known.end());
    EXPECT_EQ(keys, known);
    EXPECT_EQ(schemaEnum(schema, "/properties/pools/items/properties/vehicle/enum"),
              names(PlayerLevelParts::vehicles()));
    EXPECT_EQ(schemaEnum(schema, "/properties/hazards/items/properties/hazard/enum"),
              names(PlayerLevelParts::hazards()));
    // Taken from the enum's own table of names, so a difficulty added there must be added to the
    // schema as well.
    std::vector<std::string> difficulties;
    for (const auto& [name, value] : platform::EnumNames<LevelDifficulty>::entries)
        difficulties.push_back(name);
    EXPECT_EQ(schemaEnum(schema, "/properties/waves/properties/difficulty/enum"), difficulties);
}

// What the schema refuses the checker refuses too, and the documented example passes both. The
// checker goes further (known templates, lanes in the picture), which the schema cannot say.
TEST(LevelSchemaTest, SchemaAndCheckerAgree) {
    const SchemaSubset schema(levelSchema());
    struct Case {
        const char* name;
        // Edits a fresh copy of the documented level in place.
        std::function<void(json&)> change;
        // The verdict expected from the schema and the checker alike.
        bool valid;
    };
    // The title limit counts letters, not bytes: 36 plain letters and four of two bytes each make
    // 40 letters in 44 bytes and pass, while 41 plain letters do not.
    const Case cases[] = {
        {"as documented", [](json&) {}, true},
        {"every optional part left out",
         [](json& l) {
             for (const char* k : {"threshold", "waves", "templates", "scenery"})
                 l.erase(k);
         },
         true},
        {"a scale of three numbers",
         [](json& l) {
             l["scenery"][2]["scale"] = {1, 2, 1};
         },
         true},
        {"a no-stop zone with a size",
         [](json& l) {
             l["hazards"] = {{{"hazard", "NoStopZone"}, {"size", {9, 1, 9}}}};
         },
         true},
        {"an unknown key", [](json& l) { l["speed"] = 3; }, false},
        {"no lanes", [](json& l) { l["lanes"] = json::array(); }, false},
        {"a lane without an end", [](json& l) { l["lanes"][0].erase("end"); }, false},
        {"a point of two numbers",
         [](json& l) {
             l["lanes"][0]["start"] = {1, 2};
         },
         false},
        {"far away",
         [](json& l) {
             l["lanes"][0]["start"] = {-5000, 0, 0};
         },
         false},
        {"score point past the end", [](json& l) { l["lanes"][0]["scoreAt"] = 1.5; }, false},
        {"a pool of nothing", [](json& l) { l["pools"][0] = json::object(); }, false},
        {"a pool of buses", [](json& l) { l["pools"][0]["vehicle"] = "Bus"; }, false},
        {"a fractional threshold", [](json& l) { l["threshold"] = 2.5; }, false},
        {"a long title", [](json& l) { l["title"] = std::string(41, 'x'); }, false},
        {"a title of 40 letters, some wide",
         [](json& l) { l["title"] = std::string(36, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"; },
         true},
        {"version 2", [](json& l) { l["version"] = 2; }, false},
        {"a template name with a slash",
         [](json& l) {
             l["templates"]["a/b"] = {{"name", "x"}};
         },
         false},
        {"a scale of zero", [](json& l) { l["scenery"][0]["scale"] = 0; }, false},
        {"a hard start", [](json& l) { l["waves"]["difficulty"] = "Insane"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so one case's change does not carry over into the next.
        json level = documentedLevel();
        c.change(level);
        const std::string schemaSays = schema.validate(level);
        // An empty answer from validate() means the level was accepted; otherwise it is the
        // complaint, shown on failure.
        EXPECT_EQ(schemaSays.empty(), c.valid) << schemaSays;
        const PlayerLevelRead read = readPlayerLevel(level);
        // Only the verdict is compared. The wording and the number of problems may differ from the
        // schema's.
        EXPECT_EQ(read.problems.empty(), c.valid)
            << (read.problems.empty() ? ""
                                      : read.problems[0].where + ": " + read.problems[0].message);
    }
}

} // namespace
} // namespace tapstop::test
