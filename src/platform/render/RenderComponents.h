#pragma once

namespace platform {

class ComponentRegistry;

// Registers Camera, MeshRenderer, Light, ParticleSystem and PostEffect.
void registerRenderComponents(ComponentRegistry& registry);

} // namespace platform
