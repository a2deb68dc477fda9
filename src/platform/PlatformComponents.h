#pragma once

namespace platform {

class ComponentRegistry;

// Registers every engine-layer component type under the name scene files use.
void registerPlatformComponents(ComponentRegistry& registry);

} // namespace platform
