/*
 * Runs each typed store write through one shared try block, so that a thrown platform::Error
 * becomes a logged line and a false result; an exception of another type still reaches the caller.
 */
#include "common/PreferenceWrite.h"

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"

namespace {
template <class Write> bool attempt(Write write) {
    try {
        write();
        return true;
    } catch (const platform::Error& e) {
        platform::Log::error(e.what());
        return false;
    }
}
} // namespace

bool writePreference(platform::Preferences& prefs, const std::string& key, int value) {
    return attempt([&] { prefs.setInt(key, value); });
}

bool writePreference(platform::Preferences& prefs, const std::string& key, float value) {
    return attempt([&] { prefs.setFloat(key, value); });
}
