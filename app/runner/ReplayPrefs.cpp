/*
 * Converts the stored values to JSON and back, wrapping each in an object whose single key, i, f
 * or s, keeps its type.
 */
#include "runner/ReplayPrefs.h"

#include "platform/core/Error.h"
#include "platform/prefs/Preferences.h"

namespace tapstop {

nlohmann::json snapshotPrefs(const platform::Preferences& prefs) {
    using Type = platform::Preferences::Entry::Type;
    // Made an object at once, so an empty store gives {} and not null, which loading a replay
    // refuses.
    nlohmann::json out = nlohmann::json::object();
    for (const auto& e : prefs.entries()) {
        switch (e.type) {
        case Type::Int:
            out[e.key] = {{"i", e.number}};
            break;
        case Type::Float:
            out[e.key] = {{"f", e.real}};
            break;
        case Type::String:
            out[e.key] = {{"s", e.text}};
            break;
        }
    }
    return out;
}

void restorePrefs(platform::Preferences& prefs, const nlohmann::json& snapshot) {
    // Clearing first keeps values absent from the snapshot from surviving. A malformed entry
    // throws after the ones before it are stored.
    prefs.deleteAll();
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it) {
        const nlohmann::json& v = it.value();
        // The range is tested before narrowing: 3000000000 is an integer but no int, so it ends in
        // the error below.
        if (v.is_object() && v.size() == 1 && v.contains("i") && v["i"].is_number_integer() &&
            v["i"] >= INT32_MIN && v["i"] <= INT32_MAX)
            prefs.setInt(it.key(), v["i"].get<int>());
        else if (v.is_object() && v.size() == 1 && v.contains("f") && v["f"].is_number())
            prefs.setFloat(it.key(), v["f"].get<float>());
        else if (v.is_object() && v.size() == 1 && v.contains("s") && v["s"].is_string())
            prefs.setString(it.key(), v["s"].get<std::string>());
        else
            throw platform::Error("the stored value '" + it.key() + "' is malformed");
    }
}

} // namespace tapstop
