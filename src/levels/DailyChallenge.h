#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {
class Preferences;
}

// One day's challenge: a level and a seed that follow from the UTC date alone, so every player
// plays the same traffic that day without asking anyone. The date picks one of the seven levels;
// a player who has not opened that one yet plays the nearest open level before it.
struct DailyChallenge {
    static constexpr int kLevelCount = 7;
    static constexpr std::int64_t kSecondsPerDay = 86400;
    // String key: the challenge the next start of its level plays, as DailyRun::text() writes
    // it. Written by the menu's entry and the runner's --daily; a start of any other scene
    // clears it.
    static constexpr char kRunKey[] = "DailyChallengeRun";

    std::string date;
    int levelIndex = 0;
    std::string level;
    std::uint64_t seed = 0;

    // The challenge of a date; `isOpen(index)` tells whether the catalogue level is open.
    static DailyChallenge of(const std::string& date, const std::function<bool(int)>& isOpen);
    // The same with the lock keys of the store.
    static DailyChallenge of(const std::string& date, const platform::Preferences& prefs);
    // The seed of a date's traffic.
    static std::uint64_t seedOf(const std::string& date);
    // The board of a day's runs, locally and on the server, and the stem of its best score and
    // replay: "daily-YYYY-MM-DD".
    static std::string boardOf(const std::string& date);

    // "YYYY-MM-DD" of a UTC time in seconds since 1970.
    static std::string dateAt(double utcSeconds);
    // Seconds until the next UTC midnight, 1 to 86400.
    static std::int64_t secondsLeft(double utcSeconds);
    // The date in canonical form when `text` is a real calendar date "YYYY-MM-DD" (years 1970 to
    // 9999), else nullopt.
    static std::optional<std::string> parseDate(const std::string& text);
};

// The mark a daily run leaves in the store until another scene starts: the day and the level it
// was chosen as, kept together so that a level opened during the run does not change what a
// restart plays.
struct DailyRun {
    std::string date;
    std::string level;

    // "YYYY-MM-DD Level_0N".
    std::string text() const { return date + " " + level; }
    // nullopt for anything DailyChallenge would not have written.
    static std::optional<DailyRun> parse(const std::string& text);
};
