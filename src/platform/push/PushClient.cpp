/*
 * Records the setup calls by name and lets opened notifications through only after a valid
 * identifier. startInit() returns a builder that refers back to this client, and endInit() moves
 * the collected identifier and handler into finish(), which sets started_. The client must outlive
 * its builder.
 */
#include "platform/push/PushClient.h"

#include <cctype>

#include "platform/core/Log.h"

namespace platform {

bool PushClient::isUuid(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The groups 8-4-4-4-12 put hyphens at 8, 13, 18 and 23.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (hyphen ? c != '-' : !std::isxdigit(c))
            return false;
    }
    return true;
}

PushClient::Builder PushClient::startInit(std::string appId, std::string) {
    calls_.push_back("startInit");
    return Builder(*this, std::move(appId));
}

PushClient::Builder& PushClient::Builder::handleNotificationOpened(OpenedHandler handler) {
    client_.calls_.push_back("handleNotificationOpened");
    opened_ = std::move(handler);
    return *this;
}

void PushClient::Builder::endInit() {
    client_.calls_.push_back("endInit");
    client_.finish(std::move(appId_), std::move(opened_));
}

void PushClient::finish(std::string appId, OpenedHandler opened) {
    if (!isUuid(appId)) {
        Log::warning("Push notifications stay off: the application identifier \"" + appId +
                     "\" is not a UUID (8-4-4-4-12 hexadecimal digits)");
        // A refused identifier also turns off a client started earlier; its old identifier and
        // handler stay stored.
        started_ = false;
        return;
    }
    appId_ = std::move(appId);
    opened_ = std::move(opened);
    started_ = true;
    Log::info("Push notifications started for application " + appId_);
}

void PushClient::setInFocusDisplaying(PushInFocusDisplay display) {
    calls_.push_back("setInFocusDisplaying");
    inFocus_ = display;
}

void PushClient::deliverOpened(const PushOpenedResult& result) const {
    // An empty std::function would throw when called.
    if (started_ && opened_)
        opened_(result);
}

} // namespace platform
