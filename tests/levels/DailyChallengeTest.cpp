/*
 * Covers how a UTC date turns into a daily challenge: reading the date text, finding the time left
 * until midnight, choosing a level and seed, and storing the mark of a run. The functions work on
 * plain values, so the tests need no game world. Which levels are open is passed in as a predicate
 * on the zero-based level index.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "levels/DailyChallenge.h"

namespace {

const auto allOpen = [](int) { return true; };

TEST(DailyChallengeTest, DatesAreReadStrictly) {
    // The calendar counts as well as the form: February 29 passes in 2028 and 2000 but not in
    // 2027. 1900-02-28 is a real day and is still refused.
    const std::pair<const char*, bool> cases[] = {
        {"2027-01-04", true},   {"1970-01-01", true},  {"2028-02-29", true},  {"2000-02-29", true},
        {"2027-02-29", false},  {"1900-02-28", false}, {"2027-13-01", false}, {"2027-00-10", false},
        {"2027-04-31", false},  {"2027-1-04", false},  {"2027/01/04", false}, {"27-01-04", false},
        {"2027-01-04 ", false}, {"", false},           {"2027-0a-04", false},
    };
    for (const auto& [text, good] : cases)
        EXPECT_EQ(DailyChallenge::parseDate(text).has_value(), good) << text;
}

TEST(DailyChallengeTest, TheDateAndTheTimeLeftFollowUtcMidnight) {
    struct Case {
        double utc;
        const char* date;
        std::int64_t left;
    };
    // A part of a second counts as a whole one: at 86399.5 half a second remains and the answer is
    // 1. Midnight itself belongs to the new day, with 86400 left rather than 0.
    const Case cases[] = {
        {0.0, "1970-01-01", 86400},
        {86399.5, "1970-01-01", 1},
        {86400.0, "1970-01-02", 86400},
        {951782400.0, "2000-02-29", 86400}, // a leap day
        {1799020800.0 + 3600 * 21, "2027-01-04", 3 * 3600},
        {1799020800.0 - 1, "2027-01-03", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DailyChallenge::dateAt(c.utc), c.date) << c.utc;
        EXPECT_EQ(DailyChallenge::secondsLeft(c.utc), c.left) << c.utc;
    }
}

TEST(DailyChallengeTest, ADateAloneFixesTheLevelAndTheSeed) {
    const DailyChallenge a = DailyChallenge::of("2027-01-04", allOpen);
    const DailyChallenge again = DailyChallenge::of("2027-01-04", allOpen);
    EXPECT_EQ(a.level, again.level);
    EXPECT_EQ(a.seed, again.seed);
    EXPECT_EQ(a.level, "Level_0" + std::to_string(a.levelIndex + 1));
    EXPECT_EQ(DailyChallenge::boardOf(a.date), "daily-2027-01-04");

    // Over a season every level comes up and no two days share a seed.
    std::set<int> levels;
    std::set<std::uint64_t> seeds;
    for (int day = 0; day < 90; ++day) {
        const DailyChallenge c =
            DailyChallenge::of(DailyChallenge::dateAt(1799020800.0 + day * 86400.0), allOpen);
        levels.insert(c.levelIndex);
        seeds.insert(c.seed);
    }
    EXPECT_EQ(levels.size(), 7u);
    EXPECT_EQ(seeds.size(), 90u);
}

TEST(DailyChallengeTest, ALockedLevelGivesWayToTheNearestOpenOneBeforeIt) {
    // Find a day that picks a late level with everything open.
    std::string date;
    int picked = 0;
    // Stops at the first day that picks index 4 or later, so each predicate below, with nothing
    // open past index 2, forces a step back.
    for (int day = 0; day < 60 && picked < 4; ++day) {
        date = DailyChallenge::dateAt(1799020800.0 + day * 86400.0);
        picked = DailyChallenge::of(date, allOpen).levelIndex;
    }
    ASSERT_GE(picked, 4);
    const DailyChallenge firstOnly = DailyChallenge::of(date, [](int i) { return i == 0; });
    EXPECT_EQ(firstOnly.levelIndex, 0);
    const DailyChallenge uptoThird = DailyChallenge::of(date, [](int i) { return i <= 2; });
    EXPECT_EQ(uptoThird.levelIndex, 2);
    // A gap of locks is walked over: level 2 open, 1 (index) locked.
    const DailyChallenge gap = DailyChallenge::of(date, [](int i) { return i == 0 || i == 2; });
    EXPECT_EQ(gap.levelIndex, 2);
    // The seed follows the date alone, so players sent to an earlier level keep the seed of that
    // day.
    EXPECT_EQ(uptoThird.seed, DailyChallenge::of(date, allOpen).seed);
}

TEST(DailyChallengeTest, TheRunMarkReadsBackAndRefusesAnythingElse) {
    const DailyRun run{"2027-01-04", "Level_03"};
    const std::optional<DailyRun> back = DailyRun::parse(run.text());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->date, run.date);
    EXPECT_EQ(back->level, run.level);
    // "Level_1 " and "Menu_001" have the same eight characters in length as a real level name, so
    // a check of the length would not be enough.
    for (const char* bad :
         {"2027-01-04", "2027-01-04 Level_08", "2027-01-04 Level_00", "2027-02-30 Level_01",
          "2027-01-04Level_01", "2027-01-04 Level_1 ", "2027-01-04 Menu_001"})
        EXPECT_FALSE(DailyRun::parse(bad).has_value()) << bad;
}

} // namespace
