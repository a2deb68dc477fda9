#include "game/GameComponents.h"

#include "platform/scene/ComponentRegistry.h"

void registerGameComponents(platform::ComponentRegistry& registry) {
    (void)registry;
}
