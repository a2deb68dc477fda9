#pragma once

#include <nlohmann/json.hpp>

namespace platform {
class Preferences;
}

namespace tapstop {

// Every stored value as an array of {"k": key, "i": 1 | "f": 0.5 | "s": "text"}, and back. A key
// or text that is not UTF-8 (JSON holds nothing else) goes as hexadecimal bytes under "kx" or
// "sx", so every value survives whatever its bytes.
nlohmann::json snapshotPrefs(const platform::Preferences& prefs);
// Replaces the store's values with a snapshot's in one transaction; raises platform::Error for a
// malformed one, naming the value.
void restorePrefs(platform::Preferences& prefs, const nlohmann::json& snapshot);
// Raises platform::Error when a snapshot is malformed, without touching any store.
void checkPrefsSnapshot(const nlohmann::json& snapshot);

} // namespace tapstop
