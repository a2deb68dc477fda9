#pragma once

namespace platform {
class ComponentRegistry;
}

// Registers every game behaviour under the name scene files use.
void registerGameComponents(platform::ComponentRegistry& registry);
