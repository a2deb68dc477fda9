#include "platform/PlatformComponents.h"

#include "platform/render/RenderComponents.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {

void registerPlatformComponents(ComponentRegistry& registry) {
    registerRenderComponents(registry);
}

} // namespace platform
