#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// What the push-notification client hands to the opened-notification handler: the notification
// and the action the user took on it.
struct PushOpenedResult {
    std::string notificationId;
    std::string title;
    std::string body;
    std::string actionId;
};

// How a notification that arrives while the game is in the foreground is shown.
enum class PushInFocusDisplay { None = 0, InAppAlert = 1, Notification = 2 };

// The push-notification service's client on this machine: no service is reachable, so it keeps
// the calls' contract, checks what it is given and records the calls in order. Initialisation
// is begun with startInit, which returns a builder, and finished on the builder. An application
// identifier that is not a UUID (8-4-4-4-12 hexadecimal digits) is refused with one warning line
// and the client stays off; a good one starts it with one info line.
class PushClient {
public:
    using OpenedHandler = std::function<void(const PushOpenedResult&)>;

    class Builder {
    public:
        Builder& handleNotificationOpened(OpenedHandler handler);
        void endInit();

    private:
        friend class PushClient;
        Builder(PushClient& client, std::string appId)
            : client_(client), appId_(std::move(appId)) {}
        PushClient& client_;
        std::string appId_;
        OpenedHandler opened_;
    };

    // Begins initialisation; the sender project number may be empty (none).
    Builder startInit(std::string appId, std::string senderProjectNumber = {});
    void setInFocusDisplaying(PushInFocusDisplay display);

    // Whether initialisation ended with a valid identifier.
    bool started() const { return started_; }
    const std::string& appId() const { return appId_; }
    PushInFocusDisplay inFocusDisplaying() const { return inFocus_; }
    // The calls made so far, by name: "startInit", "handleNotificationOpened", "endInit",
    // "setInFocusDisplaying".
    const std::vector<std::string>& calls() const { return calls_; }
    // Hands an opened notification to the handler, as the service would; nothing while off.
    void deliverOpened(const PushOpenedResult& result) const;

    static bool isUuid(const std::string& text);

private:
    void finish(std::string appId, OpenedHandler opened);

    std::vector<std::string> calls_;
    std::string appId_;
    OpenedHandler opened_;
    PushInFocusDisplay inFocus_ = PushInFocusDisplay::InAppAlert;
    bool started_ = false;
};

} // namespace platform
