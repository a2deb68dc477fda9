#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {

class Object;

// Fades and gates a whole subtree of widgets. Groups nest: alphas multiply, and any group above
// that is not interactable or does not block raycasts holds for everything below it.
// Only enabled groups count.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f; // 0 to 1
    bool interactable = true;
    // False lets touches pass through the subtree to whatever lies under it.
    bool blocksRaycasts = true;

    static void describe(FieldTable<CanvasGroup>& t);

    // Product of the group alphas from the object up to its canvas (1 with none).
    static float effectiveAlpha(const Object& object);
    // False when a group on the object or above it up to the canvas is not interactable.
    static bool interactableAt(const Object& object);
};

} // namespace platform
