/*
 * Checks the main menu's daily challenge entry: its time-left text, the line it shows and the run
 * it starts. The engine's UTC is the stepped clock plus an offset, so a test picks a date by
 * setting the offset and moves on from there by stepping frames. Expected levels come from
 * DailyChallenge::of for a given date, and the mark of a daily run is looked up in the
 * preferences.
 */
#include <gtest/gtest.h>

#include "common/BestScore.h"
#include "common/PrefKeys.h"
#include "game/GameController.h"
#include "levels/DailyChallenge.h"
#include "platform/core/Time.h"
#include "platform/prefs/Preferences.h"
#include "platform/widgets/Text.h"
#include "ui/DailyChallengeEntry.h"
#include "ui/DialogTransition.h"
#include "ui/MenuWorld.h"

namespace {

using tapstop::test::MenuWorld;

// 2027-01-04 21:00:00 UTC.
constexpr double kEvening = 1799020800.0 + 21 * 3600;

// Reads the entry's line as it stands now. The menu must be open, since the lookup is used at
// once.
std::string detail(MenuWorld& world) {
    return world.path("Menu/MainMenuDialog/DailyBtn/Detail")->getComponent<platform::Text>()->text;
}

TEST(DailyChallengeEntryTest, TimeLeftCountsWholeMinutesUpToTheHour) {
    // Minutes round up: 3661 s is 61 min 1 s, which counts as 62 min or 1 h 2 min, and 10799 s
    // gives 180 min, the same text as 10800 s.
    const std::pair<std::int64_t, const char*> cases[] = {{86400, "24 h 0 min left"},
                                                          {3 * 3600, "3 h 0 min left"},
                                                          {3 * 3600 - 1, "3 h 0 min left"},
                                                          {3600 + 61, "1 h 2 min left"},
                                                          {59, "1 min left"},
                                                          {1, "1 min left"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(DailyChallengeEntry::timeLeftText(seconds), text) << seconds;
}

TEST(DailyChallengeEntryTest, TheEntrySaysTheDaysLevelTimeLeftAndBestAndFollowsTheClock) {
    MenuWorld world;
    // The offset is the UTC at clock zero, so the time already on the clock is taken off to make
    // it 21:00 now, three hours before the day ends.
    world.engine->time().setUtcAtClockZero(kEvening - world.clock.now());
    const DailyChallenge today = DailyChallenge::of("2027-01-04", world.engine->prefs());
    world.openMenu();
    const std::string level = "Level " + std::to_string(today.levelIndex + 1);
    EXPECT_EQ(detail(world), level + " - 3 h 0 min left - no run yet");

    world.engine->prefs().setInt(BestScore::key(DailyChallenge::boardOf("2027-01-04")), 4200);
    // 10800 s less 61 s leaves 10739 s, or 178.98 minutes, which rounds up to 179.
    world.stepSeconds(61.0);
    EXPECT_EQ(detail(world), level + " - 2 h 59 min left - best 4\u2009200");
    // After midnight the entry is the next day's, whose best is its own.
    world.engine->time().setUtcAtClockZero(world.engine->time().utcAtClockZero() + 3 * 3600.0);
    // It is now about 00:01:02, so some 86338 s remain, which rounds up to 1439 minutes.
    world.stepSeconds(1.0);
    const DailyChallenge tomorrow = DailyChallenge::of("2027-01-05", world.engine->prefs());
    EXPECT_EQ(detail(world), "Level " + std::to_string(tomorrow.levelIndex + 1) +
                                 " - 23 h 59 min left - no run yet");
}

TEST(DailyChallengeEntryTest, PlayingTheDailyLoadsItsLevelAsTheDaysRunAndTheMenuEndsIt) {
    MenuWorld world;
    world.engine->time().setUtcAtClockZero(kEvening - world.clock.now());
    world.openMenu();
    world.stepSeconds(1.0);
    ASSERT_TRUE(DialogTransition::shown(world.menu()._PD_MAIN));
    const DailyChallenge today = DailyChallenge::of("2027-01-04", world.engine->prefs());
    world.menu().PlayDaily();
    ASSERT_TRUE(world.stepUntilScene(today.level));
    auto* gc = world.find("GameController")->getComponent<GameController>();
    EXPECT_EQ(gc->dailyDate(), "2027-01-04");
    // A restart plays the day again.
    gc->resetScene();
    world.step();
    world.step();
    // The restart replaces the scene's objects, so the controller is looked up again instead of
    // read through the old pointer.
    gc = world.find("GameController")->getComponent<GameController>();
    EXPECT_EQ(gc->dailyDate(), "2027-01-04");
    // Back in the menu the mark is gone, so the next start of the level is an ordinary run.
    world.openMenu();
    EXPECT_FALSE(world.engine->prefs().hasKey(DailyChallenge::kRunKey));
}

} // namespace
