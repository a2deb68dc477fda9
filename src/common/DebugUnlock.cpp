/*
 * Turns debug mode on by storing a key whose presence alone counts: even a value of 0 would read
 * as active.
 */
#include "common/DebugUnlock.h"

#include "common/PrefKeys.h"
#include "platform/prefs/Preferences.h"

namespace DebugUnlock {

bool active(const platform::Preferences& prefs) {
    return prefs.hasKey(PrefKeys::kDebugDialogUnlock);
}

bool enter(platform::Preferences& prefs) {
    if (active(prefs))
        return false;
    prefs.setInt(PrefKeys::kDebugDialogUnlock, 1);
    return true;
}

} // namespace DebugUnlock
