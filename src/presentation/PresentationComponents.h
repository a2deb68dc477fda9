#pragma once

namespace platform {
class ComponentRegistry;
}

// Registers the presentation behaviours under the names scene files use.
void registerPresentationComponents(platform::ComponentRegistry& registry);
