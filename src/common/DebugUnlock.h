#pragma once

namespace platform {
class Preferences;
}

// Debug mode is the presence of the stored key "DebugDialogUnlock": the debug panel is offered
// and the menu says "DEBUG MODE". Entered by five quick taps on the menu's version text or by
// the runner's --debug; never left by the game.
namespace DebugUnlock {

bool active(const platform::Preferences& prefs);
// Stores the key; true when this call entered debug mode (the key was absent).
bool enter(platform::Preferences& prefs);

} // namespace DebugUnlock
