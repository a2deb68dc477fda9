/*
 * Enters the two service starters in the given registry, each under its own class name.
 */
#include "services/ServiceComponents.h"

#include "platform/scene/ComponentRegistry.h"
#include "services/AttributionConnect.h"
#include "services/PushServiceStarter.h"

void registerServiceComponents(platform::ComponentRegistry& registry) {
    registry.add<PushServiceStarter>("PushServiceStarter");
    registry.add<AttributionConnect>("AttributionConnect");
}
