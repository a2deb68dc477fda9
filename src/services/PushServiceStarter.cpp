/*
 * Starts push notifications in one pass at the first frame. An engine without a push client is
 * skipped silently, while an unusable configuration is logged and leaves the client unstarted.
 */
#include "services/PushServiceStarter.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/push/PushClient.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/FieldCodec.h"

void PushServiceStarter::describe(platform::FieldTable<PushServiceStarter>&) {}

void PushServiceStarter::HandleNotificationOpened(const platform::PushOpenedResult&) {}

void PushServiceStarter::onStart() {
    platform::PushClient* push = engine().services().push();
    if (!push)
        return;
    std::string appId;
    try {
        // A missing file section or key and a value that is not a string all throw, so one handler
        // covers them.
        appId = engine().assets().config("services.json").at("push").at("appId").get<std::string>();
    } catch (const std::exception& e) {
        platform::Log::error(std::string("PushServiceStarter: no push application identifier in "
                                         "config/services.json (") +
                             e.what() + ")");
        return;
    }
    // The handler is set between startInit and endInit, as part of the same chain.
    push->startInit(appId)
        .handleNotificationOpened(&PushServiceStarter::HandleNotificationOpened)
        .endInit();
    push->setInFocusDisplaying(platform::PushInFocusDisplay::Notification);
}
