#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

class Preferences;

// The install-attribution service's client on this machine: no service is reachable, so it keeps
// the calls' contract and records the first launch (time and package name) in the store, once.
// The developer key is a secret: it is held in memory only, and no log line, stored value or
// recorded call carries it. Without a key the client stays off, with one warning line.
class AttributionClient {
public:
    // Store keys of the first-launch record, strings.
    static constexpr char kFirstLaunchTimeKey[] = "Attribution_FirstLaunchTime";
    static constexpr char kPackageNameKey[] = "Attribution_PackageName";

    // `now` gives the current time as text (UTC, ISO 8601 by default).
    explicit AttributionClient(Preferences& prefs, std::function<std::string()> now = {});

    void setDeveloperKey(const std::string& key);
    void setAppId(const std::string& appId);
    // Starts the client with the key and the name of the scene object that receives its callbacks.
    void init(const std::string& developerKey, const std::string& callbackObjectName);

    bool started() const { return started_; }
    bool hasDeveloperKey() const { return !key_.empty(); }
    const std::string& appId() const { return appId_; }
    const std::string& callbackObjectName() const { return callbackObject_; }
    // The calls made so far, by name only: "setDeveloperKey", "setAppId", "init".
    const std::vector<std::string>& calls() const { return calls_; }

    // The key from the environment variable `variable` when set, else from the user's
    // configuration file ({"attribution": {"developerKey": "..."}}), else empty. A file that
    // cannot be read is reported without its content, which may hold the key.
    static std::string developerKeyFromUser(const std::string& variable,
                                            const std::string& userConfigPath);
    // $XDG_CONFIG_HOME/tapstop/services.json, else ~/.config/tapstop/services.json.
    static std::string defaultUserConfigPath();

private:
    Preferences& prefs_;
    std::function<std::string()> now_;
    std::vector<std::string> calls_;
    std::string key_;
    std::string appId_;
    std::string callbackObject_;
    bool started_ = false;
};

} // namespace platform
