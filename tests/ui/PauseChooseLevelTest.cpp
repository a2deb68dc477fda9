/*
 * Checks the level chooser that opens over a finished run: how it trades places with the game-over
 * dialog, what its cards say, how it scrolls and how it starts a level. SetUp plays the first
 * level into its game-over state, and the tests then call the chooser's operations and step the
 * clock. Visibility is read from scales, since panels grow and shrink instead of being switched
 * off. Loading goes through one shared sequence, run once with the default way of loading and once
 * in step with the frames.
 */
#include <gtest/gtest.h>

#include "game/GameController.h"
#include "platform/core/Transform.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Scrollbar.h"
#include "platform/widgets/Text.h"
#include "ui/MenuWorld.h"
#include "ui/PauseChooseLevel.h"

namespace {

using tapstop::test::EventLog;
using tapstop::test::MenuWorld;

// The same step as in the menu's row of cards: one press puts the bar near 0.1668, and the sixth
// would pass 1, where it has to stop.
constexpr float kStep = 1.0f / 7.0f + 0.0239f;

// The chooser of the game's own first level, after a crash.
class PauseChooseLevelTest : public ::testing::Test {
protected:
    // The frame between the two calls lets the level start before its run is ended; the one after
    // lets the game-over dialog come up.
    void SetUp() override {
        world.engine->activateScene(world.engine->scenes().build("Level_01"));
        world.step();
        world.gc().gameOver();
        world.step();
    }
    // Looked up at each call, because loading a level replaces the scene and the chooser with it.
    PauseChooseLevel& chooser() {
        return *world.path("GUI/Levels")->getComponent<PauseChooseLevel>();
    }
    float panelScale() { return chooser().level->transform().localScale().x; }
    // This dialog is full size at 4, not at 1 like the chooser's panel.
    float gameOverScale() { return chooser().gameOverDialog->transform().localScale().x; }
    float bar() { return chooser().levelScrollRect->horizontalScrollbar->value(); }
    // Leaves the way of loading to the caller, so two tests can share it.
    void loadAnOpenLevelAfterALockedOne();
    platform::Object* overlay(const std::string& level) {
        return chooser().levelContainer->findChild(level + "/Locked");
    }

    MenuWorld world;
    EventLog events{*world.engine};
};

TEST_F(PauseChooseLevelTest, OpensInPlaceOfTheGameOverDialogAndGivesItBackAtScaleFour) {
    ASSERT_TRUE(chooser().gameOverDialog->activeSelf());
    EXPECT_FLOAT_EQ(panelScale(), 0.0f);
    chooser().ShowChooseLevel();
    EXPECT_FLOAT_EQ(gameOverScale(), 0.0f) << "at once";
    // The panel takes between 0.15 and 0.35 s to grow, so this looks at it half-way and the next
    // wait sees it finished.
    world.stepSeconds(0.15);
    EXPECT_GT(panelScale(), 0.0f);
    EXPECT_LT(panelScale(), 1.0f);
    world.stepSeconds(0.2);
    EXPECT_FLOAT_EQ(panelScale(), 1.0f);
    ASSERT_EQ(events.of("menu").size(), 1u);
    EXPECT_EQ(events.of("menu")[0]["dialog"], "Levels");

    // The other way round, the two do not overlap: the panel has to reach 0 before the game-over
    // dialog returns.
    chooser().CloseChooseLevel();
    world.stepSeconds(0.15);
    EXPECT_FLOAT_EQ(gameOverScale(), 0.0f) << "until the chooser has gone";
    world.stepSeconds(0.2);
    EXPECT_FLOAT_EQ(panelScale(), 0.0f);
    EXPECT_FLOAT_EQ(gameOverScale(), 4.0f);
}

TEST_F(PauseChooseLevelTest, LockedLevelsSayWhatTheyNeedAndALevelOpenedDuringTheRunShowsOpen) {
    // The card names the level before its own, as that is where the points have to be scored.
    EXPECT_EQ(overlay("Level_03")->findChild("Msg")->getComponent<platform::Text>()->text,
              "Try to score 5000 points to unlock this level\nin Level 2");
    EXPECT_FALSE(overlay("Level_01")->activeSelf());
    ASSERT_TRUE(overlay("Level_02")->activeSelf());
    world.lc().UnlockLevel("Level_02"); // as reaching its threshold in this run does
    // The overlay was still up just before, so opening the chooser has to read the locks again and
    // not rely on what it showed when the scene was built.
    chooser().ShowChooseLevel();
    EXPECT_EQ(overlay("Level_02")->activeSelf(), !world.engine->scenes().hasData("Level_02"));
    EXPECT_TRUE(overlay(MenuWorld::kMissingLevel)->activeSelf());
}

// As on the menu's cards: the best of this run's crash is there as soon as the chooser opens.
TEST_F(PauseChooseLevelTest, EachCardShowsItsLevelsBestOnceThereIsOne) {
    // Written after the scene was built, so the card can only show it if the bests are read when
    // the chooser opens.
    world.engine->prefs().setInt("Level_02_best", 4500);
    world.gc().updateScore(0);
    chooser().ShowChooseLevel();
    platform::Object& cards = *chooser().levelContainer;
    EXPECT_FALSE(cards.findChild("Level_01/Frame/Best")->activeSelf()) << "a run of 0 is no best";
    platform::Object* best = cards.findChild("Level_02/Frame/Best");
    ASSERT_TRUE(best->activeSelf());
    EXPECT_EQ(best->findChild("Label")->getComponent<platform::Text>()->text, "Best 4\u2009500");
    EXPECT_FALSE(cards.findChild("Level_03/Frame/Best")->activeSelf());
}

TEST_F(PauseChooseLevelTest, ScrollsOneEntryAtATimeWithinTheCatalogue) {
    chooser().ShowChooseLevel();
    world.stepSeconds(0.4);
    // Already at the first card, so the press must leave both selection and bar at 0.
    chooser().LevelScrollLeft();
    world.stepSeconds(0.55);
    EXPECT_EQ(chooser().selectedLevel, 0);
    EXPECT_FLOAT_EQ(bar(), 0.0f);
    chooser().LevelScrollRight();
    chooser().LevelScrollRight(); // dropped while the first runs
    world.stepSeconds(0.25);
    EXPECT_EQ(chooser().selectedLevel, 0);
    world.stepSeconds(0.3);
    EXPECT_EQ(chooser().selectedLevel, 1);
    EXPECT_NEAR(bar(), kStep, 1e-5);
    // From index 1, five presses reach the last card at 6 and three more must be held there.
    for (int i = 0; i < 8; ++i) {
        chooser().LevelScrollRight();
        world.stepSeconds(0.55);
    }
    EXPECT_EQ(chooser().selectedLevel, 6);
    EXPECT_FLOAT_EQ(bar(), 1.0f);
}

void PauseChooseLevelTest::loadAnOpenLevelAfterALockedOne() {
    chooser().ShowChooseLevel();
    world.stepSeconds(0.4);
    chooser().LevelScrollRight();
    world.stepSeconds(0.55);
    chooser().LoadLevel(); // Level_02 is locked
    // Long enough for a wrongly started load to shrink the panel or log an event.
    world.stepSeconds(0.5);
    EXPECT_FLOAT_EQ(panelScale(), 1.0f);
    EXPECT_TRUE(events.of("load").empty());

    // Scrolls back to the open first level and asks to load it at once; the request is ignored
    // because the scroll is still running.
    chooser().LevelScrollLeft();
    chooser().LoadLevel(); // during a scroll
    world.stepSeconds(0.55);
    EXPECT_FLOAT_EQ(panelScale(), 1.0f);
    // Counted from before the load starts: its worker may finish within the frames below.
    int loads = 0;
    world.engine->sceneLoaded().subscribe([&](platform::Scene&) { ++loads; });
    chooser().LoadLevel();
    world.stepSeconds(0.15);
    // The panel shrinks first, and the loading dialog stays at 0 until it has gone.
    EXPECT_GT(panelScale(), 0.0f);
    // `loader` is the bar itself; the dialog whose scale is checked is its parent.
    platform::Transform* dialog = chooser().loader->parent();
    EXPECT_FLOAT_EQ(dialog->localScale().x, 0.0f);
    // Looked at in the frame the load starts: the scene holding it may give way at its end.
    for (int i = 0; i < 30 && events.of("load").empty(); ++i)
        world.step();
    ASSERT_FALSE(events.of("load").empty());
    EXPECT_FLOAT_EQ(dialog->localScale().x, 1.0f);
    for (int i = 0; i < 200000 && loads == 0; ++i)
        world.step();
    // The run began in a scene of this name too, so the name alone proves little; the cleared
    // game-over flag below shows that the level was built anew.
    EXPECT_EQ(world.engine->scene().name(), "Level_01");
    ASSERT_FALSE(events.of("load").empty());
    EXPECT_EQ(events.of("load")[0]["scene"], "Level_01");
    EXPECT_FALSE(world.gc().getGameOverFlag()) << "a new run";
}

TEST_F(PauseChooseLevelTest, LoadsAnOpenLevelBehindTheBarAndIgnoresALockedOne) {
    loadAnOpenLevelAfterALockedOne();
}

// As on a stepped clock, where the new level is there two frames after its load starts.
TEST_F(PauseChooseLevelTest, LoadsAnOpenLevelInStepWithTheFrames) {
    // Set before the sequence starts, so that its one real load already runs this way.
    world.engine->scenes().setLoadsInStepWithFrames(true);
    loadAnOpenLevelAfterALockedOne();
}

} // namespace
