/*
 * Gathers the registration of the engine layer's components in one call, which passes the same
 * registry to the render, audio, widget, animation and physics groups in turn.
 */
#include "platform/PlatformComponents.h"

#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/widgets/WidgetComponents.h"

namespace platform {

void registerPlatformComponents(ComponentRegistry& registry) {
    registerRenderComponents(registry);
    registerAudioComponents(registry);
    registerWidgetComponents(registry);
    registerAnimComponents(registry);
    registerPhysicsComponents(registry);
}

} // namespace platform
