#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"
#include "platform/widgets/Rect.h"

namespace platform {

// Places a widget object inside its parent's rect. The anchors are fractions of the parent
// rect; anchoredPosition is the pivot's offset from the anchor point it stands on; sizeDelta
// is added to the anchored span. The defaults fill the parent, like an object without one.
// The object's Transform position plays no part in the layout; its localScale does.
class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.0f, 0.0f};
    glm::vec2 anchorMax{1.0f, 1.0f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f}; // reference units
    glm::vec2 sizeDelta{0.0f, 0.0f};        // reference units

    static void describe(FieldTable<RectTransform>& t);

    // The rect on the canvas in reference units (origin bottom left), with the local scales of
    // this object and its parents applied about their pivots. Reads the current screen size.
    Rect rect() const;
    // Where the layout alone puts it in the given parent rect, before any scale.
    Rect layoutIn(const Rect& parent) const;
};

} // namespace platform
