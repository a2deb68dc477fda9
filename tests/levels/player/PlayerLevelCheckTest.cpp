/*
 * Checks how a player's level file is read, and what its author is told when something is wrong
 * with it. The fixture writes JSON text to a temporary folder and reads it back with
 * readPlayerLevelFile(), so the whole path from bytes on disk to a PlayerLevel is covered. Most
 * cases start from the documented level, break it in one place and look for the problem by its
 * path and message. The last test ties a level's scene name to the exact bytes of its file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/GameComponents.h"
#include "levels/player/PlayerLevel.h"
#include "levels/player/PlayerLevelTestSupport.h"
#include "platform/PlatformComponents.h"
#include "platform/core/Engine.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/ComponentRegistry.h"
#include "support/TempFolder.h"

namespace tapstop::test {
namespace {

using nlohmann::json;

// Twenty templates, each placing the next four times: 4^20 objects unless refused.
void plantBomb(json& level) {
    // Bomb0 places four Bomb1, each of those four Bomb2, and so on down to Bomb19, a plain leaf.
    // The file grows by one short entry a step while the objects go 1, 4, 16, 64.
    for (int i = 0; i < 20; ++i) {
        const json next = {{"template", "Bomb" + std::to_string(i + 1)}};
        level["templates"]["Bomb" + std::to_string(i)] =
            i == 19 ? json{{"name", "Leaf"}} : json{{"children", {next, next, next, next}}};
    }
    // The scenery places the first template, which sets off the whole chain.
    level["scenery"].push_back({{"template", "Bomb0"}});
}

// Objects inside each other through "children", `levels` deep.
json nestedObjects(int levels) {
    json entry = {{"name", "Leaf"}};
    // Wraps the entry from the inside out: two levels give an object holding an object holding the
    // leaf. Each level adds two JSON containers, an object and an array, so 200 levels make about
    // 400. That is under the 512 containers the parser allows, and the limit of 128 objects is the
    // one that answers.
    for (int i = 0; i < levels; ++i)
        entry = {{"children", {entry}}};
    return entry;
}

class PlayerLevelCheckTest : public ::testing::Test {
protected:
    // The registry is filled with the platform's and the game's components before any level is
    // read against it.
    PlayerLevelCheckTest() {
        platform::registerPlatformComponents(registry);
        registerGameComponents(registry);
    }

    // Each call overwrites the same file, so a test reads one level after another and not two side
    // by side.
    PlayerLevel check(const std::string& text) {
        const std::string path = folder.path() + "/level.json";
        // The unnamed stream closes at the end of this statement, so the text is on disk before it
        // is read. Binary mode keeps the bytes as given, which matters because the hash depends on
        // them.
        std::ofstream(path, std::ios::binary) << text;
        return readPlayerLevelFile(path, assets, registry);
    }
    PlayerLevel check(const json& level) { return check(level.dump(1)); }

    TempFolder folder{"tapstop-level-check"};
    platform::AssetLibrary assets{platform::defaultAssetRoots()};
    platform::ComponentRegistry registry;
};

TEST_F(PlayerLevelCheckTest, TheDocumentedExampleAndTheStartingLevelLoad) {
    const PlayerLevel example = check(documentedLevel());
    // The message after << is evaluated only on failure, so front() is not called on an empty list
    // when the level is playable.
    EXPECT_TRUE(example.playable())
        << example.problems.front().where << ": " << example.problems.front().message;
    EXPECT_EQ(example.data.title, "Kiosk Corner");
    EXPECT_EQ(example.data.lanes.size(), 4u);
    EXPECT_EQ(example.sceneName, "Player_" + example.hash);

    std::ifstream starter(std::string(TAPSTOP_SOURCE_DIR) + "/assets/player-levels/Starter.json");
    // The starting level's text goes through check() too, so it is read from the temporary folder
    // like the other levels.
    const PlayerLevel start = check(std::string(std::istreambuf_iterator<char>(starter), {}));
    EXPECT_TRUE(start.playable()) << start.problems.front().where << ": "
                                  << start.problems.front().message;
}

// Each broken file has one problem, named at its place in the file with what to do about it.
TEST_F(PlayerLevelCheckTest, EachBrokenFileGivesItsOneMessageAtItsPath) {
    struct Case {
        const char* name;
        std::function<void(json&)> breakIt;
        // The beginning of the expected path, so "/templates/Bomb" accepts whichever of the
        // numbered templates is blamed.
        std::string where;
        // A part of the expected message; the text around it is free to change.
        std::string message;
    };
    const Case cases[] = {
        {"unknown template", [](json& l) { l["scenery"][2]["template"] = "Fountain"; },
         "/scenery/2/template",
         "unknown template \"Fountain\": use one of the file's templates "
         "(Kiosk, under \"templates\") or House, Tree or Lamp"},
        {"start out of the picture",
         [](json& l) {
             l["lanes"][0]["start"] = {-90, 0, -2};
         },
         "/lanes/0/start",
         "the start (-90, 0, -2) is out of the picture at 16:9 and 19.5:9 and "
         "4:3 and 9:16: move it into the camera's play area"},
        {"start out of the narrower landscape pictures only",
         [](json& l) {
             l["lanes"][0]["start"] = {-50, 0, -2};
         },
         "/lanes/0/start", "is out of the picture at 16:9 and 4:3: move"},
        {"lane crossing no other",
         [](json& l) {
             l["lanes"].push_back({{"start", {-34, 0, -20}}, {"end", {-20, 0, -20}}});
         },
         "/lanes/4", "the lane crosses no other lane"},
        {"lane without length", [](json& l) { l["lanes"][1]["end"] = l["lanes"][1]["start"]; },
         "/lanes/1/end", "the lane ends where it starts"},
        {"pool naming no vehicle", [](json& l) { l["pools"][1] = json::object(); }, "/pools/1",
         "the pool names no vehicle: add \"vehicle\": Car, Taxi, Ambulance or Police"},
        {"pool naming a vehicle the game has not",
         [](json& l) { l["pools"][1]["vehicle"] = "Bus"; }, "/pools/1/vehicle",
         "\"Bus\" is no vehicle: use Car, Taxi, Ambulance or Police"},
        {"the same vehicle twice", [](json& l) { l["pools"][1]["vehicle"] = "Car"; },
         "/pools/1/vehicle", "Car has a pool already"},
        {"unknown key", [](json& l) { l["lanes"][1]["speed"] = 3; }, "/lanes/1/speed",
         "unknown key \"speed\" (known here: start, end, scoreAt)"},
        {"wrong kind of value", [](json& l) { l["threshold"] = "lots"; }, "/threshold",
         "expected a whole number, found a string"},
        {"value out of range", [](json& l) { l["lanes"][2]["scoreAt"] = 1.5; }, "/lanes/2/scoreAt",
         "value 1.5 is outside 0 to 1"},
        {"missing camera", [](json& l) { l.erase("camera"); }, "", "\"camera\" is missing"},
        {"another version", [](json& l) { l["version"] = 2; }, "/version",
         "this game reads level files of version 1"},
        {"unknown hazard",
         [](json& l) {
             l["hazards"] = {{{"hazard", "Volcano"}}};
         },
         "/hazards/0/hazard", "unknown hazard \"Volcano\": use ChickenCrossing"},
        {"every job off",
         [](json& l) {
             l["waves"] = {{"single", false}, {"double", false}, {"wave", false}};
         },
         "/waves", "every kind of job is off"},
        {"a template that acts",
         [](json& l) {
             l["templates"]["Kiosk"]["components"].push_back({{"type", "BoxCollider"}});
         },
         "/templates/Kiosk/components/1/type",
         "a level's templates only draw: use MeshRenderer, TextMesh or ParticleSystem, not "
         "BoxCollider"},
        {"a field the loader does not know",
         [](json& l) { l["templates"]["Kiosk"]["components"][0]["colour"] = 1; },
         "/templates/Kiosk/components/0/colour", "unknown field"},
        {"template bomb", plantBomb, "/templates/Bomb",
         "more than 50000 objects in one scene (templates placing templates?)"},
        {"objects nested deep",
         [](json& l) { l["templates"]["Kiosk"]["children"] = {nestedObjects(200)}; },
         "/templates/Kiosk/children/0", "objects nest more than 128 deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json level = documentedLevel();
        c.breakIt(level);
        const PlayerLevel checked = check(level);
        // Exactly one, so a single mistake must not set off further complaints. It must also hold
        // before problems[0] is read.
        ASSERT_EQ(checked.problems.size(), 1u);
        // rfind() with position 0 tries only the start of the string, so this asks whether the
        // path begins with c.where.
        EXPECT_EQ(checked.problems[0].where.rfind(c.where, 0), 0u) << checked.problems[0].where;
        EXPECT_NE(checked.problems[0].message.find(c.message), std::string::npos)
            << checked.problems[0].message;
    }
}

TEST_F(PlayerLevelCheckTest, UnreadableFilesAreOneProblemAsTheLoaderPutsIt) {
    // The three fail at different stages: text that breaks off, brackets 600 deep against a limit
    // of 512, and sound JSON whose top is an array.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"version\": ", "syntax error"},
        {std::string(600, '[') + std::string(600, ']'), "containers nest more than 512 deep"},
        {"[1, 2]", "a level file holds one object"},
    };
    for (const auto& [text, message] : cases) {
        const PlayerLevel checked = check(text);
        ASSERT_EQ(checked.problems.size(), 1u) << message;
        EXPECT_NE(checked.problems[0].message.find(message), std::string::npos)
            << checked.problems[0].message;
    }
    // Nothing was written under this name. A missing file comes back as a problem in the result,
    // like the other faults.
    const PlayerLevel missing = readPlayerLevelFile(folder.path() + "/none.json", assets, registry);
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_NE(missing.problems[0].message.find("not a regular file"), std::string::npos);
}

TEST_F(PlayerLevelCheckTest, EveryProblemOfAFileIsListedInFileOrder) {
    // Three independent faults, to show that reading goes on after the first. A wrong coordinate
    // is named by its index in the point, a missing key by the pool that lacks it.
    json level = documentedLevel();
    level["title"] = "";
    level["lanes"][3]["end"] = {"a", 0, 0};
    level["pools"][0].erase("vehicle");
    const PlayerLevel checked = check(level);
    // The expected order is title, lanes, pools. nlohmann::json writes its keys alphabetically,
    // which puts the title last in the text, so the order is the reader's own and not that of the
    // bytes.
    ASSERT_EQ(checked.problems.size(), 3u);
    EXPECT_EQ(checked.problems[0].where, "/title");
    EXPECT_EQ(checked.problems[1].where, "/lanes/3/end/0");
    EXPECT_EQ(checked.problems[2].where, "/pools/0");
}

TEST_F(PlayerLevelCheckTest, TheLevelIsItsFileSHashSoAnEditIsANewLevel) {
    // Dumped once, so the first two checks see identical bytes.
    const std::string text = documentedLevel().dump(1);
    const PlayerLevel first = check(text);
    const PlayerLevel again = check(text);
    // The extra newline changes nothing in the JSON, yet it makes another level: the hash is taken
    // over the file's bytes, not over the parsed content.
    const PlayerLevel edited = check(text + "\n");
    EXPECT_EQ(first.sceneName, again.sceneName);
    EXPECT_NE(first.sceneName, edited.sceneName);
    EXPECT_EQ(first.hash.size(), 64u);
    // A name made from the hash is recognised as a player's level, and one in the style of the
    // game's own levels is not.
    EXPECT_TRUE(isPlayerLevelScene(first.sceneName));
    EXPECT_FALSE(isPlayerLevelScene("Level_01"));
}

} // namespace
} // namespace tapstop::test
