#pragma once

#include <string>

namespace platform {
class Preferences;
}

// The best score of each level, an int in the store under the level's scene name followed by
// "_best" (absent until a run of that level ends with a score above 0).
namespace BestScore {

// The stored best of a level, 0 when none is stored.
int read(const platform::Preferences& prefs, const std::string& level);
// Stores `score` as the level's best when it beats the stored one and returns true; a write the
// store refuses is logged and returns false, so nothing claims a best that was not kept.
bool submit(platform::Preferences& prefs, const std::string& level, int score);
std::string key(const std::string& level);

} // namespace BestScore
