#pragma once

namespace platform {

class ComponentRegistry;

// Registers the animation types under the names scene files use: Animator.
void registerAnimComponents(ComponentRegistry& registry);

} // namespace platform
