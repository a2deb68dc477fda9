/*
 * Keeps the state of an install-attribution client and writes a first-launch record to the
 * preferences. The two static functions find the developer key and the path of the user's file;
 * their results reach the client only when a caller passes them on. The setters fill the fields
 * that init reads, so the app id must be set before init for the record to carry it.
 */
#include "platform/attribution/AttributionClient.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/JsonReader.h"

namespace platform {

namespace {
// The text takes 20 characters for a four-digit year, plus the terminator, so it fits the buffer.
std::string utcNow() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}
} // namespace

// An empty `now` falls back to the system clock. The preferences are held by reference and must
// outlive the client.
AttributionClient::AttributionClient(Preferences& prefs, std::function<std::string()> now)
    : prefs_(prefs), now_(now ? std::move(now) : utcNow) {}

void AttributionClient::setDeveloperKey(const std::string& key) {
    calls_.push_back("setDeveloperKey");
    key_ = key;
}

void AttributionClient::setAppId(const std::string& appId) {
    calls_.push_back("setAppId");
    appId_ = appId;
}

void AttributionClient::init(const std::string& developerKey,
                             const std::string& callbackObjectName) {
    // Recorded before the key is checked, so a call that leaves the client off is listed too.
    calls_.push_back("init");
    // An empty argument keeps the key given earlier through setDeveloperKey.
    if (!developerKey.empty())
        key_ = developerKey;
    callbackObject_ = callbackObjectName;
    if (key_.empty()) {
        Log::warning("Install attribution stays off: no developer key is configured");
        started_ = false;
        return;
    }
    started_ = true;
    // The time alone decides whether the record exists; later launches change neither value, even
    // under another app id.
    if (!prefs_.hasKey(kFirstLaunchTimeKey)) {
        prefs_.setString(kFirstLaunchTimeKey, now_());
        prefs_.setString(kPackageNameKey, appId_);
    }
    Log::info("Install attribution started for " + appId_);
}

std::string AttributionClient::developerKeyFromUser(const std::string& variable,
                                                    const std::string& userConfigPath) {
    // A variable that is set but empty counts as unset, and the file is tried next.
    if (!variable.empty())
        if (const char* value = std::getenv(variable.c_str()); value && *value)
            return value;
    if (userConfigPath.empty())
        return {};
    std::error_code ec;
    // The link itself is examined, not its target: a missing file is passed over quietly, while a
    // dangling link goes on to the read.
    if (!std::filesystem::exists(std::filesystem::symlink_status(userConfigPath, ec)))
        return {};
    // Within the data files' limits, and never waiting on a pipe put in the file's place.
    std::string text;
    std::string problem;
    if (!tryReadRegularFile(userConfigPath, JsonReader::kMaxFileBytes, text, problem)) {
        Log::warning(userConfigPath + ": " + problem);
        return {};
    }
    nlohmann::json config;
    try {
        config = JsonReader::parse(text, userConfigPath);
    } catch (const Error&) {
        // Not the parser's message: it quotes the text, which may hold the key.
        Log::warning(userConfigPath + ": not valid JSON, or nested deeper than data files may be");
        return {};
    }
    const nlohmann::json* key = nullptr;
    // The order matters: each level is known to be an object holding the name before it is
    // indexed.
    if (config.is_object() && config.contains("attribution") && config["attribution"].is_object() &&
        config["attribution"].contains("developerKey"))
        key = &config["attribution"]["developerKey"];
    if (!key || !key->is_string()) {
        Log::warning(userConfigPath + ": no attribution developer key in it (expected " +
                     "{\"attribution\": {\"developerKey\": \"...\"}})");
        return {};
    }
    return key->get<std::string>();
}

std::string AttributionClient::defaultUserConfigPath() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tapstop/services.json";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/tapstop/services.json";
    // With neither variable set the path is empty, which developerKeyFromUser takes as no file.
    return {};
}

} // namespace platform
