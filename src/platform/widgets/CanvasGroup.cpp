/*
 * Combines the enabled groups between an object and its canvas into one alpha or one yes or no,
 * walking up the parents afresh at each call.
 */
#include "platform/widgets/CanvasGroup.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/scene/FieldCodec.h"
#include "platform/widgets/Canvas.h"

namespace platform {

namespace {
// Calls fn for every enabled group from the object up to and including its canvas object.
template <class Fn> void forEachGroup(const Object& object, Fn&& fn) {
    for (const Object* o = &object; o; o = o->parent()) {
        o->forEachComponent<CanvasGroup>([&](const CanvasGroup& g) {
            if (g.enabled())
                fn(g);
        });
        // Checked after the groups, so one on the canvas object counts while those above a nested
        // canvas do not.
        if (o->getComponent<Canvas>())
            break;
    }
}
} // namespace

void CanvasGroup::describe(FieldTable<CanvasGroup>& t) {
    t.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

float CanvasGroup::effectiveAlpha(const Object& object) {
    float a = 1.0f;
    // Each alpha is clamped before multiplying, so 0.5 under 1.5 stays 0.5 rather than becoming
    // 0.75.
    forEachGroup(object, [&](const CanvasGroup& g) { a *= std::clamp(g.alpha, 0.0f, 1.0f); });
    return a;
}

bool CanvasGroup::interactableAt(const Object& object) {
    bool ok = true;
    forEachGroup(object, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
    return ok;
}

} // namespace platform
