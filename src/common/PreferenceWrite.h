#pragma once

#include <string>

namespace platform {
class Preferences;
}

// Stores one value for the game. A store that cannot be written (read-only, disk full, locked)
// must not stop a scene's start-up or the play: the failure is logged as an error line naming
// the file and the key, and false tells the caller the value was not stored.
bool writePreference(platform::Preferences& prefs, const std::string& key, int value);
bool writePreference(platform::Preferences& prefs, const std::string& key, float value);
