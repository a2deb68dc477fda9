/*
 * Links the type names used in scene data to the render component classes; each add() also runs
 * that class's describe(), so registering builds its field table as well.
 */
#include "platform/render/RenderComponents.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostEffect.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {

void registerRenderComponents(ComponentRegistry& registry) {
    registry.add<Camera>("Camera");
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<Light>("Light");
    registry.add<ParticleSystem>("ParticleSystem");
    registry.add<PostEffect>("PostEffect");
}

} // namespace platform
