/*
 * Tests that a level added to the catalogue alone reaches the menus, the unlocking and the
 * leaderboard. SetUp attaches a catalogue read from the fixture folder and registers a scene for
 * each entry, so that open() can build scenes by name. The tests then compare the cards of the
 * menu carousel and of the pause chooser with the catalogue's order, and follow the lock of
 * Level_08 through the score, the event log and the preferences.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameController.h"
#include "levels/LevelCatalogue.h"
#include "levels/LevelController.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneManager.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "ui/MainMenuGUI.h"
#include "ui/MenuWorld.h"
#include "ui/PauseChooseLevel.h"

namespace {

using tapstop::test::EventLog;
using tapstop::test::LevelWorld;

// Holds the test catalogue and the scene of Level_08.
const std::string kFixture = std::string(TAPSTOP_SOURCE_DIR) + "/tests/data/catalogue";

// The game with the test catalogue: the seven levels and a fixture "Level_08" after them, whose
// scene only the catalogue's folder holds. Nothing else of the game knows of it.
class LevelCatalogueMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& engine = *world.engine;
        // Attached before anything asks for the catalogue, so that LevelCatalogue::of below and
        // the scenes opened later get this one. The fixture folder comes first in the library,
        // ahead of the game's assets.
        engine.attachment<LevelCatalogue>([] {
            return LevelCatalogue::load(
                platform::AssetLibrary({kFixture, std::string(TAPSTOP_SOURCE_DIR) + "/assets"}));
        });
        engine.scenes().registerScene("MainMenu");
        for (const LevelEntry& level : LevelCatalogue::of(engine).entries())
            engine.scenes().registerScene(
                level.Name, level.Name == "Level_08" ? kFixture + "/scenes/Level_08.json" : "");
    }
    // The scene must have been registered in SetUp. The one frame lets the interface fill its card
    // containers before a test reads them.
    void open(const std::string& scene) {
        world.engine->activateScene(world.engine->scenes().build(scene));
        world.step();
    }
    // Keeps the order of the children, so comparing with kNames checks the sequence of cards as
    // well as their number.
    static std::vector<std::string> cardNames(platform::Object& container) {
        std::vector<std::string> names;
        for (platform::Transform* card : container.transform().children())
            names.push_back(card->object().name());
        return names;
    }
    static std::string textAt(platform::Object& card, const char* path) {
        return card.findChild(path)->getComponent<platform::Text>()->text;
    }

    const std::vector<std::string> kNames{"Level_01", "Level_02", "Level_03", "Level_04",
                                          "Level_05", "Level_06", "Level_07", "Level_08"};
    LevelWorld world;
    // Comes after the world, because its initialiser needs the engine.
    EventLog events{*world.engine};
};

TEST_F(LevelCatalogueMenusTest, TheCarouselShowsACardPerLevelWithItsPictureNumberAndTitle) {
    open("MainMenu");
    platform::Object& container = *world.find("Menu")->getComponent<MainMenuGUI>()->levelContainer;
    ASSERT_EQ(cardNames(container), kNames);
    platform::Object& last = *container.findChild("Level_08");
    EXPECT_EQ(textAt(last, "Frame/Number/Label"), "8");
    EXPECT_EQ(textAt(last, "Frame/Title/Label"), "Level 8");
    EXPECT_EQ(last.findChild("Frame/Picture")->getComponent<platform::Image>()->sprite,
              "pictures/Level_08.png");
    EXPECT_EQ(textAt(*container.findChild("Level_03"), "Frame/Title/Label"), "Level 3");
    // Cards stand one step apart, and the container holds them all.
    const float step = last.getComponent<platform::RectTransform>()->anchoredPosition.x -
                       container.findChild("Level_07")
                           ->getComponent<platform::RectTransform>()
                           ->anchoredPosition.x;
    EXPECT_FLOAT_EQ(step, 460.0f);
    // Eight cards at a step of 460 make a width of 3680.
    EXPECT_FLOAT_EQ(container.getComponent<platform::RectTransform>()->sizeDelta.x, 8 * 460.0f);
    EXPECT_TRUE(last.findChild("Locked")->activeSelf()) << "locked on the first run";
    // In the store 1 means locked and 0 open; the unlock test below reads the 0.
    EXPECT_EQ(world.engine->prefs().getInt("Level_08_1.3_lock"), 1);
}

TEST_F(LevelCatalogueMenusTest, TheLastBuiltInLevelUnlocksTheNewOneWhichTheChooserThenOffers) {
    open("Level_07");
    ASSERT_NE(world.lc().GetNextLevel(), nullptr);
    EXPECT_EQ(world.lc().GetNextLevel()->Name, "Level_08");
    // The score adds up: 15900 stays below the threshold, and 100 more brings 16000, which opens
    // the next level.
    world.gc().updateScore(15900);
    EXPECT_TRUE(world.lc().IsLevelLock("Level_08")) << "below its threshold";
    world.gc().updateScore(100);
    EXPECT_FALSE(world.lc().IsLevelLock("Level_08"));
    // Exactly one event, so the unlock is reported once and not again for each change of score.
    ASSERT_EQ(events.of("unlock").size(), 1u);
    EXPECT_EQ(events.of("unlock")[0]["level"], "Level_08");
    EXPECT_EQ(world.engine->prefs().getInt("Level_08_1.3_lock"), 0);

    // The chooser is read from a newly built scene, which has to take the unlocked state from the
    // store.
    open("Level_07"); // the next run's chooser
    platform::Object& chooser =
        *world.path("GUI/Levels")->getComponent<PauseChooseLevel>()->levelContainer;
    ASSERT_EQ(cardNames(chooser), kNames);
    EXPECT_FALSE(chooser.findChild("Level_08/Locked")->activeSelf()) << "open and playable";
    // Level_02 stays locked, since the score in Level_07 opened the level after it and no other.
    EXPECT_TRUE(chooser.findChild("Level_02/Locked")->activeSelf());
}

TEST_F(LevelCatalogueMenusTest, TheNewLevelPlaysAndReportsToItsOwnLeaderboard) {
    open("Level_08");
    EXPECT_EQ(world.lc().currentLevelName, "Level_08");
    // Compared as an optional, so a missing ID fails here just as a wrong one does.
    EXPECT_EQ(world.lc().GetLeaderboardID(), std::optional<std::string>("test_level_08"));
    EXPECT_EQ(world.lc().GetNextLevel(), nullptr) << "the last level opens nothing";
}

} // namespace
