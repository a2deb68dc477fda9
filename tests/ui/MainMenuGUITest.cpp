/*
 * Drives the menu scene frame by frame and checks what a player would meet: restored settings,
 * dialog changes, the row of level cards, debug unlocking, loading and the back key. A test
 * usually fills the store first, then calls openMenu, which builds a new scene, then calls the
 * menu's operations and steps until their routines have run. Results are read back from the
 * widgets, the store, the engine and the event log. The waits are part of the checks: a scroll or
 * a dialog change spans several frames, and presses made during a scroll are dropped.
 */
#include "platform/widgets/RectTransform.h"
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "common/PrefKeys.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SilentBackend.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Services.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/prefs/Preferences.h"
#include "platform/social/Leaderboard.h"
#include "platform/social/LocalLeaderboard.h"
#include "platform/widgets/Dropdown.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Scrollbar.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "ui/AsynchronousLoad.h"
#include "ui/DialogTransition.h"
#include "ui/MenuWorld.h"

namespace {

using tapstop::test::EventLog;
using tapstop::test::MenuWorld;

// One press moves the bar by 0.142857 + 0.0239 = 0.166757, a little over a sixth. Six presses from
// 0 would give 1.00054, so the bar has to be held at 1 on the seventh card.
constexpr float kStep = 1.0f / 7.0f + 0.0239f;
// Slack for the timed checks: a routine advances with the frames, so it may finish up to one frame
// after its time is up.
constexpr double kFrame = 1.0 / 30.0;

class MainMenuGUITest : public ::testing::Test {
protected:
    // Looked up again at each call, so it follows the scene after another openMenu. The result is
    // dereferenced unchecked, so openMenu has to come first; bar() and card() depend on it too.
    MainMenuGUI& menu() { return world.menu(); }
    platform::Preferences& prefs() { return world.engine->prefs(); }
    float bar() { return menu().levelScrollRect->horizontalScrollbar->value(); }
    platform::Object* card(const std::string& level) {
        return menu().levelContainer->findChild(level);
    }
    std::string lockMessage(const std::string& level) {
        return card(level)->findChild("Locked/Msg")->getComponent<platform::Text>()->text;
    }
    bool overlayShown(const std::string& level) {
        return card(level)->findChild("Locked")->activeSelf();
    }
    // Seconds of real time from now until the predicate holds, stepping frames.
    template <class P> double secondsUntil(P done, double limit = 5.0) {
        // The predicate is tested before the first step, so one that already holds gives 0. One
        // that never holds ends the loop after about `limit` seconds, so a stuck routine cannot
        // hang the test.
        const double start = world.clock.now();
        while (!done() && world.clock.now() - start < limit)
            world.step();
        return world.clock.now() - start;
    }

    MenuWorld world;
    // Has to stay below `world`: members are built in declaration order, and this one needs the
    // engine.
    EventLog events{*world.engine};
};

// Options 0, 1 and 2 stand for engine levels 0, 2 and 5. A stored level without an option of its
// own (1, 3 or 4) is still applied to the engine and kept in the store, while the drop-down stays
// at the scene's option 0.
TEST_F(MainMenuGUITest, QualityIsRestoredFromTheStoreAndAFirstRunStoresFive) {
    struct Case {
        std::optional<int> stored;
        int option;      // the drop-down's option after creation
        int engineLevel; // the engine's level after creation
    };
    // The scene gives the drop-down option 0; the engine starts at level 3 here. A first run
    // draws at the level it shows and stores, not at the engine's own.
    const Case cases[] = {
        {std::nullopt, 2, 5}, {0, 0, 0}, {2, 1, 2}, {5, 2, 5}, {1, 0, 1}, {3, 0, 3}, {4, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "nothing stored");
        MenuWorld fresh;
        // Differs from the 5 of a first run, so the first case fails if the menu merely leaves the
        // engine's level alone.
        fresh.engine->time().setQualityLevel(3);
        // Has to be written before openMenu, because the menu restores the level while it is being
        // opened.
        if (c.stored)
            fresh.engine->prefs().setInt(PrefKeys::kCustomQualityLevel, *c.stored);
        fresh.openMenu();
        auto* dropdown =
            fresh.find("Menu")->findChild("Options/Dropdown")->getComponent<platform::Dropdown>();
        EXPECT_EQ(dropdown->value(), c.option);
        EXPECT_EQ(fresh.engine->time().qualityLevel(), c.engineLevel);
        EXPECT_EQ(fresh.engine->prefs().getInt(PrefKeys::kCustomQualityLevel),
                  c.stored.value_or(5));
    }
    world.openMenu();
    // Takes an option, not a level: option 1 gives level 2, and that level is what gets stored.
    menu().ChangeQualitySettings(1);
    EXPECT_EQ(world.engine->time().qualityLevel(), 2);
    EXPECT_EQ(prefs().getInt(PrefKeys::kCustomQualityLevel), 2);
    menu().ChangeQualitySettings(3);
    EXPECT_EQ(prefs().getInt(PrefKeys::kCustomQualityLevel), 2) << "outside 0..2: ignored";
}

TEST_F(MainMenuGUITest, TheStartShowsTheMainDialogWithTheStoredVolumesAndSignsIn) {
    // Two different values, so that sliders wired to each other's key would show up.
    prefs().setFloat(PrefKeys::kSoundVolume, 0.25f);
    prefs().setFloat(PrefKeys::kMusicVolume, 0.75f);
    world.openMenu();
    EXPECT_TRUE(DialogTransition::shown(menu()._PD_MAIN));
    EXPECT_FLOAT_EQ(menu().soundSlider->value(), 0.25f);
    EXPECT_FLOAT_EQ(menu().musicSlider->value(), 0.75f);
    // One call has to reach three places: the store, the sound manager and the slider.
    menu().setMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(prefs().getFloat(PrefKeys::kMusicVolume), 0.5f);
    EXPECT_FLOAT_EQ(world.engine->sound().globalMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(menu().musicSlider->value(), 0.5f);
    world.step(30);
    ASSERT_FALSE(events.of("menu").empty());
    EXPECT_EQ(events.of("menu")[0]["dialog"], "MainMenuDialog");
}

TEST_F(MainMenuGUITest, DialogsOpenOnlyAfterTheClosingClipInRealTime) {
    world.openMenu();
    world.engine->time().setTimeScale(0.0f); // real time drives transitions, not the game's
    // Members are named by pointer, so the table holds no object of a particular menu. The rows
    // form a chain: each closes the dialog that the row before it opened, so their order matters.
    struct Case {
        void (MainMenuGUI::*operation)();
        platform::Animator* MainMenuGUI::*closing;
        platform::Animator* MainMenuGUI::*opening;
    };
    const Case cases[] = {
        {&MainMenuGUI::ShowOption, &MainMenuGUI::_PD_MAIN, &MainMenuGUI::_PD_OPTIONS},
        {&MainMenuGUI::ShowMain, &MainMenuGUI::_PD_OPTIONS, &MainMenuGUI::_PD_MAIN},
        {&MainMenuGUI::ShowLevel, &MainMenuGUI::_PD_MAIN, &MainMenuGUI::_PD_LEVEL},
        {&MainMenuGUI::ShowMainCloseLevel, &MainMenuGUI::_PD_LEVEL, &MainMenuGUI::_PD_MAIN},
    };
    for (const Case& c : cases) {
        platform::Animator* closing = menu().*c.closing;
        platform::Animator* opening = menu().*c.opening;
        SCOPED_TRACE(opening->object().name());
        const double clip = DialogTransition::firstClipLength(*closing);
        (menu().*c.operation)();
        // The closing state is set within the call itself, while the next dialog has to wait for
        // the clip to run out.
        EXPECT_EQ(closing->currentState(), DialogTransition::kClose);
        EXPECT_FALSE(DialogTransition::shown(opening));
        const double waited = secondsUntil([&] { return DialogTransition::shown(opening); });
        // With a clip of 0.3 s the wait may be 0.3 to about 0.333 s. The 1e-9 only absorbs
        // rounding in the summed clock.
        EXPECT_GE(waited, clip - 1e-9);
        EXPECT_LT(waited, clip + kFrame + 1e-9);
        // Gives the opened dialog time to settle, since the next row closes it.
        world.stepSeconds(0.5);
    }
}

TEST_F(MainMenuGUITest, ScrollingMovesTheBarByOneStepAndTheSelectionAtItsEnd) {
    world.openMenu();
    // The bounds below rest on this count: seven cards give the indices 0 to 6.
    ASSERT_EQ(menu().levelScrollRect->contentChildCount(), 7);
    menu().LevelScrollRight();
    world.stepSeconds(0.25);
    EXPECT_EQ(menu().selectedLevel, 0) << "the selection changes when the scroll ends";
    EXPECT_GT(bar(), 0.0f);
    EXPECT_LT(bar(), kStep);
    // Pressed 0.25 s into the scroll. Were it queued or added on, the selection would end at 2 and
    // the bar near 0.3335.
    menu().LevelScrollRight(); // dropped: a scroll runs
    world.stepSeconds(0.3);
    EXPECT_FALSE(menu().scrollMoveFlag);
    EXPECT_EQ(menu().selectedLevel, 1);
    EXPECT_NEAR(bar(), kStep, 1e-5);

    // Starting from index 1, five presses reach 6 and the other three must change nothing. Each
    // wait outlasts a scroll, so no press is lost to a running one.
    for (int i = 0; i < 8; ++i) {
        menu().LevelScrollRight();
        world.stepSeconds(0.55);
    }
    EXPECT_EQ(menu().selectedLevel, 6) << "bounded by the catalogue";
    EXPECT_FLOAT_EQ(bar(), 1.0f);
    // Six presses lead back to 0 and three more press against the left end, where the bar has to
    // stop at exactly 0.
    for (int i = 0; i < 9; ++i) {
        menu().LevelScrollLeft();
        world.stepSeconds(0.55);
    }
    EXPECT_EQ(menu().selectedLevel, 0);
    EXPECT_FLOAT_EQ(bar(), 0.0f);
    EXPECT_FALSE(menu().scrollMoveFlag);
}

TEST_F(MainMenuGUITest, EveryEntryIntoTheMenuStartsAtTheFirstLevel) {
    world.openMenu();
    menu().LevelScrollRight();
    world.stepSeconds(0.6);
    ASSERT_EQ(menu().selectedLevel, 1);
    // Builds a second menu scene; a selection or bar position carried over from the first would
    // show here.
    world.openMenu();
    EXPECT_EQ(menu().selectedLevel, 0);
    EXPECT_FLOAT_EQ(bar(), 0.0f);
}

TEST_F(MainMenuGUITest, LockedCardsSayWhatItTakesAndOpenCardsShowNoOverlay) {
    prefs().setInt(PrefKeys::kLevel03Lock, 0); // opened in an earlier run
    world.openMenu();
    EXPECT_FALSE(overlayShown("Level_01"));
    // The default of 1 is what a missing key would give, so reading 0 proves that the menu wrote
    // the key.
    EXPECT_EQ(prefs().getInt(PrefKeys::kLevel01Lock, 1), 0) << "stored as open again";
    EXPECT_TRUE(overlayShown("Level_02"));
    // The game's own lock text, and the level to score in beside it.
    EXPECT_EQ(lockMessage("Level_02"), "Try to score 3000 points to unlock all levels\nin Level 1");
    EXPECT_EQ(lockMessage("Level_07"),
              "Try to score 15000 points to unlock all levels\nin Level 6");
    // An open lock is not enough: the overlay goes away only if the level's scene data is there as
    // well, so the expected value follows hasData.
    EXPECT_EQ(overlayShown("Level_03"), !world.engine->scenes().hasData("Level_03"));
}

TEST_F(MainMenuGUITest, ACardShowsItsLevelsBestOnceThereIsOne) {
    prefs().setInt("Level_01_best", 12300);
    // A stored 0 counts the same as no stored best, so this card shows none, like those of
    // Level_02 and Level_07.
    prefs().setInt("Level_03_best", 0);
    world.openMenu();
    auto best = [&](const std::string& level) { return card(level)->findChild("Frame/Best"); };
    ASSERT_TRUE(best("Level_01")->activeSelf());
    // Thousands are split by a thin space (U+2009), so 12300 reads as 12, thin space, 300.
    EXPECT_EQ(best("Level_01")->findChild("Label")->getComponent<platform::Text>()->text,
              "Best 12\u2009300");
    for (const char* level : {"Level_02", "Level_03", "Level_07"})
        EXPECT_FALSE(best(level)->activeSelf()) << level << ": no best yet";
}

TEST_F(MainMenuGUITest, FiveQuickTapsOnTheVersionEnterDebugModeAndUnlockEveryLevel) {
    world.openMenu();
    const std::string version = menu().VersionTxt->text;
    // One tap short of the five needed, followed by a pause of 3.1 s that makes these four too old
    // to count.
    for (int i = 0; i < 4; ++i)
        menu().VersionTapped();
    world.stepSeconds(3.1);
    menu().VersionTapped(); // the first four are too old by now
    EXPECT_FALSE(prefs().hasKey(PrefKeys::kDebugDialogUnlock));
    // With the tap just before the loop these make five, spread over 4 x 0.5 = 2 s, which is still
    // quick enough.
    for (int i = 0; i < 4; ++i) {
        world.stepSeconds(0.5);
        menu().VersionTapped();
    }
    EXPECT_TRUE(prefs().hasKey(PrefKeys::kDebugDialogUnlock));
    EXPECT_EQ(menu().VersionTxt->text, version + " - DEBUG MODE");
    EXPECT_EQ(menu()._PD_NOTIFY->currentState(), "Notify");
    for (int i = 0; i < 7; ++i) {
        const std::string level = "Level_0" + std::to_string(i + 1);
        EXPECT_EQ(prefs().getInt(PrefKeys::levelLockKey(level)), 0) << level;
        // The lock key is 0 for all seven levels by now, so whether an overlay remains depends on
        // the scene data alone.
        EXPECT_EQ(overlayShown(level), !world.engine->scenes().hasData(level)) << level;
    }
    EXPECT_TRUE(overlayShown(MenuWorld::kMissingLevel)) << "a level not in the build stays shut";
    // The notice stays for about 3 s: still up at 2.9 s and closing by 3.1 s.
    world.stepSeconds(2.9);
    EXPECT_EQ(menu()._PD_NOTIFY->currentState(), "Notify");
    world.stepSeconds(0.2);
    EXPECT_EQ(menu()._PD_NOTIFY->currentState(), "Notify_Close");

    for (int i = 0; i < 5; ++i)
        menu().VersionTapped();
    EXPECT_EQ(menu().VersionTxt->text, version + " - DEBUG MODE") << "entered once only";
    // A newly built menu has to show the suffix again without any taps, and only once.
    world.openMenu();
    EXPECT_EQ(menu().VersionTxt->text, version + " - DEBUG MODE");
}

TEST_F(MainMenuGUITest, LoadingShowsTheDialogAfterTheClipAndLoadsOneSecondLater) {
    world.openMenu();
    menu().ShowLevel();
    world.stepSeconds(1.0);
    const double clip = DialogTransition::firstClipLength(*menu()._PD_LEVEL);
    menu().LoadLevel();
    const double shown = secondsUntil([&] { return DialogTransition::shown(menu()._PD_LOADER); });
    EXPECT_GE(shown, clip - 1e-9);
    EXPECT_LT(shown, clip + kFrame + 1e-9);
    // Timed from the frame in which the loading dialog appeared, so the closing clip is not
    // counted again.
    const double loading = secondsUntil([&] { return !events.of("load").empty(); });
    EXPECT_GE(loading, 1.0 - 1e-9);
    EXPECT_LT(loading, 1.0 + 2 * kFrame + 1e-9) << "one frame's wait, then the first bar update";
    // A worker that prepares the level within that frame has already replaced the menu.
    if (world.find("Menu")) {
        // The bar's fill is its horizontal scale, from 0 for empty to 1 for full.
        EXPECT_FLOAT_EQ(menu().loader->localScale().x,
                        events.of("load").back()["progress"].get<float>())
            << "the bar shows what the event says";
        menu().Back(); // nothing to go back to while loading
        EXPECT_FALSE(world.engine->quitRequested());
    }
    ASSERT_TRUE(world.stepUntilScene("Level_01"));
    // The log outlives the menu scene, so the events can still be read after the level has taken
    // over.
    for (const auto& e : events.of("load")) {
        EXPECT_EQ(e["scene"], "Level_01");
        EXPECT_GE(e["progress"].get<float>(), 0.0f);
        EXPECT_LE(e["progress"].get<float>(), 1.0f);
    }
}

TEST_F(MainMenuGUITest, TheBarIsFullAtNinetyPercent) {
    // The fill is progress / 0.9 held within 0 and 1: 0.45 gives 0.5, while 1.0 would give 1.11
    // and is cut to 1.
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f}, {0.45f, 0.5f}, {0.9f, 1.0f}, {1.0f, 1.0f}, {-0.1f, 0.0f}};
    for (auto [progress, fill] : cases)
        EXPECT_FLOAT_EQ(loadingBarFill(progress), fill) << progress;
}

TEST_F(MainMenuGUITest, LoadDoesNothingDuringAScrollAndALockedLevelShakesItsCard) {
    world.openMenu();
    menu().LevelScrollRight();
    // Were this press obeyed, the open first level would start to load; the checks for the loading
    // dialog and the load events at the end cover it.
    menu().LoadLevel(); // during the scroll
    world.stepSeconds(0.6);
    ASSERT_EQ(menu().selectedLevel, 1);
    // Level_02 is locked: Play answers with its sound and a short shake of the card, twice over
    // when pressed again in the middle of it, and the card comes back to where it stood.
    auto& cardPlace = *card("Level_02")->getComponent<platform::RectTransform>();
    // Read before the first press, while the card is at rest.
    const float home = cardPlace.anchoredPosition.x;
    menu().LoadLevel();
    world.stepSeconds(0.1);
    EXPECT_NE(cardPlace.anchoredPosition.x, home) << "shaking";
    // Pressed while the card is displaced. A shake that took the present position as its home
    // would leave the card off its place for good.
    menu().LoadLevel();
    world.stepSeconds(2.0);
    EXPECT_FLOAT_EQ(cardPlace.anchoredPosition.x, home);
    // The cast to a reference throws if the engine runs on another backend, so the count below
    // cannot quietly come from nothing.
    auto& device = dynamic_cast<platform::SilentBackend&>(world.engine->sound().backend());
    int refusals = 0;
    for (const auto& call : device.calls())
        refusals += call.op == "start" && call.clip == "beep2";
    // One sound for each press on the locked card; the press during the scroll must not add a
    // third.
    EXPECT_EQ(refusals, 2);
    EXPECT_FALSE(DialogTransition::shown(menu()._PD_LOADER));
    EXPECT_TRUE(events.of("load").empty());
    EXPECT_EQ(world.engine->scene().name(), "MainMenu");
}

TEST_F(MainMenuGUITest, ALevelThatCannotLoadFallsBackAndAFailedLoadReturnsToTheMenu) {
    world.openMenu();
    world.engine->scenes().registerScene("Broken",
                                         TAPSTOP_SOURCE_DIR "/tests/data/scenes/Broken.json");
    struct Case {
        const char* scene;
        const char* endsIn;
    };
    // Two ways to fail: the first scene was never registered, the second is registered but its
    // file does not load.
    for (const Case& c : {Case{MenuWorld::kMissingLevel, "Level_01"}, Case{"Broken", "MainMenu"}}) {
        SCOPED_TRACE(c.scene);
        // The menu is opened before the log is cleared and the counter subscribed, so nothing from
        // its own opening is counted as the outcome of the load.
        world.openMenu();
        world.log.clear();
        int loads = 0;
        // The handler holds a reference to `loads`, which ends with this round of the loop, so it
        // has to be unsubscribed before then.
        const auto id = world.engine->sceneLoaded().subscribe([&](platform::Scene&) { ++loads; });
        // Started directly as a routine of the menu, which bypasses LoadLevel and its refusal of
        // locked levels.
        menu().startRoutine(AsynchronousLoad(*world.engine, c.scene, menu().loader));
        for (int i = 0; i < 200000 && loads == 0; ++i)
            world.step();
        world.engine->sceneLoaded().unsubscribe(id);
        EXPECT_EQ(world.engine->scene().name(), c.endsIn);
        // For "Broken" the expected scene is also the one the round began in, so this error is
        // what shows that a load was tried and failed.
        EXPECT_GT(world.log.count(platform::LogLevel::Error), 0);
    }
}

TEST_F(MainMenuGUITest, TheBackKeyLeadsBackToTheMainDialogAndQuitsFromThere) {
    world.openMenu();
    world.stepSeconds(0.5);
    menu().ShowOption();
    // Outlasts the closing clip and the opening after it, so the key meets the options dialog and
    // not a change under way.
    world.stepSeconds(0.6);
    world.engine->input().pressBack();
    world.stepSeconds(0.6);
    EXPECT_TRUE(DialogTransition::shown(menu()._PD_MAIN));
    EXPECT_FALSE(world.engine->quitRequested());
    menu().ShowLevel();
    world.stepSeconds(0.6);
    world.engine->input().pressBack();
    world.stepSeconds(0.6);
    EXPECT_TRUE(DialogTransition::shown(menu()._PD_MAIN));
    world.engine->input().pressBack();
    world.step(2);
    EXPECT_TRUE(world.engine->quitRequested());
}

// A signed-in board that notes which views were opened.
class ViewLeaderboard : public platform::Leaderboard {
public:
    bool isSignedIn() const override { return true; }
    std::string playerName() const override { return "player"; }
    // Calls back before it returns, so a caller is signed in within the same frame.
    void authenticate(std::function<void(bool)> done) override {
        ++signIns;
        done(true);
    }
    void reportScore(std::int64_t, const std::string&, std::function<void(bool)> done) override {
        done(true);
    }
    void showLeaderboard(const std::string& id) override { shown.push_back(id); }
    int signIns = 0;
    std::vector<std::string> shown;
};

// The first sign-in's name prompt shows over the menu: the back key closes the prompt only, and
// the next one leaves the menu.
TEST_F(MainMenuGUITest, TheBackKeyCancelsTheNamePromptBeforeItLeavesTheMenu) {
    // The reference is taken before ownership moves to the services, and the board is installed
    // before openMenu because the menu signs in as it starts.
    auto owned = std::make_unique<platform::LocalLeaderboard>(*world.engine, "dana");
    platform::LocalLeaderboard& board = *owned;
    world.engine->services().setLeaderboard(std::move(owned));
    world.openMenu();
    world.stepSeconds(0.5);
    ASSERT_TRUE(board.signInShowing()) << "a first sign-in asks for the name";
    world.engine->input().pressBack();
    // Two frames are given for the press to be handled before its effect is read.
    world.step(2);
    EXPECT_FALSE(board.signInShowing());
    EXPECT_FALSE(board.isSignedIn());
    EXPECT_FALSE(world.engine->quitRequested());
    world.engine->input().pressBack();
    world.step(2);
    EXPECT_TRUE(world.engine->quitRequested());
}

TEST_F(MainMenuGUITest, TheBoardIsTheSelectedLevels) {
    auto owned = std::make_unique<ViewLeaderboard>();
    ViewLeaderboard& board = *owned;
    world.engine->services().setLeaderboard(std::move(owned));
    world.openMenu();
    EXPECT_EQ(board.signIns, 1);
    menu().ScoreBoard();
    menu().LevelScrollRight();
    // The selection changes when the scroll ends, so asking for the board sooner would show the
    // first level's again.
    world.stepSeconds(0.6);
    menu().ScoreBoard();
    EXPECT_EQ(board.shown,
              (std::vector<std::string>{"CgkI_tapstop_level_01", "CgkI_tapstop_level_02"}));
}

} // namespace
