/*
 * Reads and raises the stored best score of a level.
 */
#include "common/BestScore.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"

namespace BestScore {

std::string key(const std::string& level) {
    return level + "_best";
}

int read(const platform::Preferences& prefs, const std::string& level) {
    return prefs.getInt(key(level), 0);
}

bool submit(platform::Preferences& prefs, const std::string& level, int score) {
    // Only a higher score counts: with 120 stored, 120 returns false and 121 is written. With
    // nothing stored, 0 is not kept either.
    if (level.empty() || score <= read(prefs, level))
        return false;
    try {
        prefs.setInt(key(level), score);
    } catch (const std::exception& e) {
        platform::Log::error(std::string("The best score of ") + level +
                             " could not be stored: " + e.what());
        return false;
    }
    return true;
}

} // namespace BestScore
