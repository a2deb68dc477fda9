/*
 * rect() leaves the walk through the hierarchy to RectLayout, which calls back layoutIn() for each
 * RectTransform on the way down.
 */
#include "platform/widgets/RectTransform.h"

#include "platform/scene/FieldCodec.h"
#include "platform/widgets/RectLayout.h"

namespace platform {

void RectTransform::describe(FieldTable<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("portraitShift", &RectTransform::portraitShift);
}

Rect RectTransform::rect() const {
    return RectLayout::of(object()).rect();
}

Rect RectTransform::layoutIn(const Rect& parent, bool portrait) const {
    const glm::vec2 origin = parent.min();
    const glm::vec2 span = parent.size();
    const glm::vec2 lo = origin + anchorMin * span;
    const glm::vec2 hi = origin + anchorMax * span;
    // With equal anchors the span is zero and sizeDelta is the whole size. Stretched across a
    // parent 1000 wide from 0, a sizeDelta of -40 gives 960; a pivot of 0.5 stands at 500, so the
    // left edge is 20.
    const glm::vec2 size = hi - lo + sizeDelta;
    const glm::vec2 shift = portrait ? portraitShift : glm::vec2(0.0f);
    const glm::vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition + shift;
    const glm::vec2 corner = pivotAt - pivot * size;
    return {corner.x, corner.y, size.x, size.y};
}

} // namespace platform
