/*
 * Adds Animator to the registry, so that data can name it.
 */
#include "platform/anim/AnimComponents.h"

#include "platform/anim/Animator.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {

void registerAnimComponents(ComponentRegistry& registry) {
    registry.add<Animator>("Animator");
}

} // namespace platform
