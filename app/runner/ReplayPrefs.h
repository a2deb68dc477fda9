#pragma once

#include <nlohmann/json.hpp>

namespace platform {
class Preferences;
}

namespace tapstop {

// Every stored value as {"key": {"i": 1} | {"f": 0.5} | {"s": "text"}}, and back.
nlohmann::json snapshotPrefs(const platform::Preferences& prefs);
// Replaces the store's values with a snapshot's; raises platform::Error for a malformed one.
void restorePrefs(platform::Preferences& prefs, const nlohmann::json& snapshot);

} // namespace tapstop
