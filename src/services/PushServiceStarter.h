#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {
struct PushOpenedResult;
}

// Starts the push-notification client at its first frame with the application identifier of
// config/services.json ("push"/"appId"); notifications that arrive in the foreground show as
// ordinary system notifications.
class PushServiceStarter : public platform::Behaviour {
public:
    static void describe(platform::FieldTable<PushServiceStarter>& t);

    void onStart() override;

    // The game takes no action on an opened notification.
    static void HandleNotificationOpened(const platform::PushOpenedResult& result);
};
