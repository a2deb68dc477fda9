/*
 * Derives a day's level, traffic seed and board name from its date text, with no stored random
 * state. UTC seconds become a whole day number and then a "YYYY-MM-DD" string, and hashes of that
 * string under two different prefixes give the seed and the level. Changing the hash, a prefix or
 * the date format would therefore change the challenge of existing dates. The parsers accept only
 * the exact text forms that are written here.
 */
#include "levels/DailyChallenge.h"

#include <cmath>
#include <cstdio>

#include "common/PrefKeys.h"
#include "platform/prefs/Preferences.h"

namespace {
// Days since 1970-01-01 to a civil date (proleptic Gregorian), after H. Hinnant's algorithm.
void civilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d) {
    // Moves day 0 to 1 March of year 0, so that a leap day is the last day of its counted year.
    // Traced for 1970-01-01: z = 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, which gives
    // day 1, month 1 and year 369 + 1600 + 1.
    z += 719468;
    // The subtraction makes the division round down for negative days: z = -1 gives era -1, not 0.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

bool leapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : kDays[m - 1];
}

// 64-bit FNV-1a, then a final mix so that neighbouring dates give unrelated seeds.
std::uint64_t hashOf(const std::string& text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        // Unsigned overflow wraps modulo 2^64, which the hash relies on.
        h *= 0x100000001b3ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

std::int64_t dayNumber(double utcSeconds) {
    // floor puts times before 1970 on the right day: -1 second is day -1, where a plain cast would
    // give day 0.
    return static_cast<std::int64_t>(std::floor(utcSeconds / DailyChallenge::kSecondsPerDay));
}
} // namespace

std::uint64_t DailyChallenge::seedOf(const std::string& date) {
    return hashOf("seed " + date);
}

std::string DailyChallenge::boardOf(const std::string& date) {
    return "daily-" + date;
}

DailyChallenge DailyChallenge::of(const std::string& date, const std::function<bool(int)>& isOpen) {
    DailyChallenge c;
    c.date = date;
    c.seed = seedOf(date);
    const int picked = static_cast<int>(hashOf("level " + date) % kLevelCount);
    // The first level is always open, so the walk ends there at the latest.
    c.levelIndex = picked;
    // With 4 picked and only indexes 0 to 2 open, this stops at 2, which is "Level_03".
    while (c.levelIndex > 0 && !isOpen(c.levelIndex))
        --c.levelIndex;
    c.level = "Level_0" + std::to_string(c.levelIndex + 1);
    return c;
}

DailyChallenge DailyChallenge::of(const std::string& date, const platform::Preferences& prefs) {
    // Read as the catalogue reads it: a level whose key is missing keeps its first state, open
    // only for the first level; 1 is locked, any other value open.
    return of(date, [&prefs](int index) {
        const std::string key = PrefKeys::levelLockKey("Level_0" + std::to_string(index + 1));
        return prefs.hasKey(key) ? prefs.getInt(key) != 1 : index == 0;
    });
}

std::string DailyChallenge::dateAt(double utcSeconds) {
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    civilFromDays(dayNumber(utcSeconds), y, m, d);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", y, m, d);
    return text;
}

std::int64_t DailyChallenge::secondsLeft(double utcSeconds) {
    const double next = static_cast<double>(dayNumber(utcSeconds) + 1) * kSecondsPerDay;
    // Rounding up keeps the last half second of a day at 1, and midnight itself already counts
    // towards the new day and gives 86400.
    return static_cast<std::int64_t>(std::ceil(next - utcSeconds));
}

std::optional<std::string> DailyChallenge::parseDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    const int y = std::stoi(text.substr(0, 4));
    const int m = std::stoi(text.substr(5, 2));
    const int d = std::stoi(text.substr(8, 2));
    // The month is tested before daysInMonth uses it as an array index. 2024-02-29 passes and
    // 2023-02-29 does not.
    if (y < 1970 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m))
        return std::nullopt;
    return text;
}

std::optional<DailyRun> DailyRun::parse(const std::string& text) {
    // 19 is ten characters of date, one space and the eight of "Level_01"; this length also makes
    // level[7] below the last character.
    if (text.size() != 19 || text[10] != ' ')
        return std::nullopt;
    std::optional<std::string> date = DailyChallenge::parseDate(text.substr(0, 10));
    const std::string level = text.substr(11);
    if (!date || level.compare(0, 7, "Level_0") != 0 || level[7] < '1' ||
        level[7] > '0' + DailyChallenge::kLevelCount)
        return std::nullopt;
    return DailyRun{*date, level};
}
