#include "platform/PlatformComponents.h"

#include "platform/render/Camera.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {

void registerPlatformComponents(ComponentRegistry& registry) {
    registry.add<Camera>("Camera");
}

} // namespace platform
