#pragma once

namespace platform {

class ComponentRegistry;

// Registers AudioSource.
void registerAudioComponents(ComponentRegistry& registry);

} // namespace platform
