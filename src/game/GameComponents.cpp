#include "game/GameComponents.h"

#include "platform/scene/ComponentRegistry.h"
#include "ui/PauseGUI.h"
#include "ui/PauseShortcuts.h"

void registerGameComponents(platform::ComponentRegistry& registry) {
    registry.add<PauseGUI>("PauseGUI");
    registry.add<PauseShortcuts>("PauseShortcuts");
}
