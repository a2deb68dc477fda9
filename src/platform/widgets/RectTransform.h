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
// portraitShift moves the pivot further on an upright canvas, where there is less width and
// more height, so a widget can step out of another's way there and keep its landscape place.
class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.0f, 0.0f};
    glm::vec2 anchorMax{1.0f, 1.0f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f}; // reference units
    glm::vec2 sizeDelta{0.0f, 0.0f};        // reference units
    glm::vec2 portraitShift{0.0f, 0.0f};    // reference units

    static void describe(FieldTable<RectTransform>& t);

    // The rect on the canvas in reference units (origin bottom left), with the local scales of
    // this object and its parents applied about their pivots. Reads the current screen size.
    Rect rect() const;
    // Where the layout alone puts it in the given parent rect, before any scale; `portrait`
    // when the canvas it stands on is upright.
    Rect layoutIn(const Rect& parent, bool portrait = false) const;
};

} // namespace platform
