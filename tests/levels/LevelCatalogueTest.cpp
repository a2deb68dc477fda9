/*
 * Pins the game's own level list and checks how a catalogue is read, extended and refused. Apart
 * from the first and last tests, the data is small JSON built in memory and passed to fromJson
 * with a file name that should come back in the messages. Refusals arrive as platform::Error, and
 * the wording is checked too, because it has to lead whoever edits the data to the wrong field.
 */
#include <gtest/gtest.h>

#include <string>

#include "levels/LevelCatalogue.h"
#include "platform/core/Error.h"
#include "platform/scene/AssetLibrary.h"

namespace {

using json = nlohmann::json;

// Holds just the fields an entry cannot do without in these tests; lock, leaderboard and picture
// are left out. The bad cases start from it and spoil one thing each, so the reported problem has
// a single cause.
json level(const std::string& name) {
    return {{"name", name}, {"title", name}, {"reachScoreToUnlock", 100}};
}

TEST(LevelCatalogueTest, TheGamesCatalogueListsTheSevenLevelsInOrder) {
    const LevelCatalogue catalogue =
        LevelCatalogue::load(platform::AssetLibrary({std::string(TAPSTOP_SOURCE_DIR) + "/assets"}));
    // The order matters as much as the values: entry i must be Level_0(i+1), and the first entry,
    // with threshold 0, is the one open at the first run.
    const int thresholds[] = {0, 3000, 5000, 9000, 12000, 13000, 15000};
    ASSERT_EQ(catalogue.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const LevelEntry& e = catalogue.entries()[i];
        EXPECT_EQ(e.Name, "Level_0" + std::to_string(i + 1));
        EXPECT_EQ(e.title, "Level " + std::to_string(i + 1));
        EXPECT_EQ(e.ReachScoreToUnlock, thresholds[i]);
        EXPECT_EQ(e.lockedAtFirstRun, i != 0);
        EXPECT_EQ(e.leaderboardId, "CgkI_tapstop_level_0" + std::to_string(i + 1));
        EXPECT_EQ(e.picture, "pictures/" + e.Name + ".png");
    }
}

TEST(LevelCatalogueTest, EntriesAddedAtRunTimeComeAfterTheOthersAndNamesStayUnique) {
    LevelCatalogue catalogue =
        LevelCatalogue::fromJson({{"levels", {level("Level_01")}}}, "levels.json");
    catalogue.add({"Made_1", "Made 1", 0, false, "", ""});
    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(catalogue.entries()[1].Name, "Made_1");
    // Comparing addresses shows that find points at the stored entry and not at a copy.
    EXPECT_EQ(catalogue.find("Made_1"), &catalogue.entries()[1]);
    EXPECT_EQ(catalogue.find("made_1"), nullptr) << "names compare exactly";
    // The first two names are taken, one by the added entry and one by the entry read from JSON;
    // the other three are not plain scene names.
    for (const char* bad : {"Made_1", "Level_01", "", "../etc/passwd", "a b"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(catalogue.add({bad, "x", 0, true, "", ""}), platform::Error);
    }
    EXPECT_EQ(catalogue.size(), 2u) << "a refused entry changes nothing";
}

// The message is a fragment the error text must contain, so the text may go on after it.
struct BadCase {
    const char* name;
    json data;
    const char* message;
};

TEST(LevelCatalogueTest, BadDataIsAnErrorNamingTheFileThePathAndTheProblem) {
    json unknownField = level("A");
    unknownField["colour"] = "red";
    json noTitle = level("A");
    noTitle.erase("title");
    json negative = level("A");
    negative["reachScoreToUnlock"] = -1;
    json fraction = level("A");
    fraction["reachScoreToUnlock"] = 2.5;
    json lockText = level("A");
    lockText["lockedAtFirstRun"] = "yes";
    json outside = level("A");
    outside["picture"] = "../../secret.png";
    // The paths count entries from zero: for a name listed twice the error points at the second
    // use, /levels/1.
    const BadCase cases[] = {
        {"NotAnObject", json::array(), "levels.json: /levels: must be a list of levels"},
        {"NoLevels", {{"levels", json::array()}}, "levels.json: /levels: must list 1 to 1000"},
        {"EntryNotAnObject", {{"levels", {1}}}, "levels.json: /levels/0: must be an object"},
        {"UnknownField",
         {{"levels", {unknownField}}},
         "levels.json: /levels/0/colour: is not a field of a level"},
        {"MissingTitle", {{"levels", {noTitle}}}, "levels.json: /levels/0/title: is missing"},
        {"NegativeThreshold",
         {{"levels", {negative}}},
         "levels.json: /levels/0/reachScoreToUnlock: must be a whole number"},
        {"FractionalThreshold",
         {{"levels", {fraction}}},
         "levels.json: /levels/0/reachScoreToUnlock: must be a whole number"},
        {"LockNotABoolean",
         {{"levels", {lockText}}},
         "levels.json: /levels/0/lockedAtFirstRun: must be true or false"},
        {"PictureOutsideTheAssets",
         {{"levels", {outside}}},
         "levels.json: /levels/0/picture: \"../../secret.png\" must be a path inside"},
        {"NameWithASlash",
         {{"levels", {level("scenes/x")}}},
         "levels.json: /levels/0/name: \"scenes/x\" is not a plain scene name"},
        {"NameTwice",
         {{"levels", {level("A"), level("A")}}},
         "levels.json: /levels/1/name: \"A\" is listed twice"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reaching ADD_FAILURE means the bad data was accepted. The loop then goes on, so one run
        // reports each case that fails this way.
        try {
            LevelCatalogue::fromJson(c.data, "levels.json");
            ADD_FAILURE() << "accepted";
        } catch (const platform::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(LevelCatalogueTest, AMissingCatalogueIsAnError) {
    EXPECT_THROW(LevelCatalogue::load(platform::AssetLibrary({"/nonexistent"})), platform::Error);
}

} // namespace
