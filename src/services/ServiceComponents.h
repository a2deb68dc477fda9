#pragma once

namespace platform {
class ComponentRegistry;
}

// Registers the service starters under the names scene files use.
void registerServiceComponents(platform::ComponentRegistry& registry);
