/*
 * Keeps a value from 0 to 1 and converts between it and the handle's place on the bar.
 * handleRect() goes from value to place; dragTo() goes back from touch to value and ends in
 * setValue(), which announces a change. Both work on the scaled canvas rect.
 */
#include "platform/widgets/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/FieldCodec.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/ValueChange.h"

namespace platform {

namespace {
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
} // namespace

void Scrollbar::describe(FieldTable<Scrollbar>& t) {
    // Written without notifying, so filling in the value from data runs no bound operations or
    // listeners.
    t.property<float>("value", [](Scrollbar& s, float v) { s.setValueWithoutNotify(v); })
        .field("size", &Scrollbar::size)
        .field("direction", &Scrollbar::direction)
        .field("onValueChanged", &Scrollbar::onValueChanged)
        .method("setValue", &Scrollbar::setValue)
        .method("setValueWithoutNotify", &Scrollbar::setValueWithoutNotify);
}

void Scrollbar::setValue(float value) {
    if (std::isnan(value))
        return;
    // Clamped before the comparison, so pushing further at an end announces nothing.
    notifyChange(value_, clamp01(value), onValueChanged, changed_);
}

void Scrollbar::setValueWithoutNotify(float value) {
    if (!std::isnan(value))
        value_ = clamp01(value);
}

float Scrollbar::handleShare() const {
    // NaN needs its own test because std::clamp would pass it through.
    return std::isnan(size) ? 0.0f : clamp01(size);
}

Rect Scrollbar::handleRect() const {
    const Rect r = RectLayout::of(object()).rect();
    const float share = handleShare();
    if (direction == ScrollbarDirection::Horizontal) {
        const float w = r.w * share;
        // The value spreads over the free length only: a bar 100 wide with share 0.2 and value 0.5
        // puts a 20 wide handle 40 from the left.
        return {r.x + value_ * (r.w - w), r.y, w, r.h};
    }
    const float h = r.h * share;
    return {r.x, r.y + value_ * (r.h - h), r.w, h};
}

float Scrollbar::along(glm::vec2 point) const {
    return direction == ScrollbarDirection::Horizontal ? point.x : point.y;
}

void Scrollbar::touchBegan(glm::vec2 point) {
    const Rect handle = handleRect();
    const float centre = along(handle.center());
    // Taking the handle off centre keeps that offset through the drag, so it does not jump.
    // Elsewhere on the track the offset is 0 and the handle centres on the touch.
    grab_ = handle.contains(point) ? along(point) - centre : 0.0f;
    dragTo(point);
}

void Scrollbar::touchMoved(glm::vec2 point) {
    dragTo(point);
}

void Scrollbar::dragTo(glm::vec2 point) {
    const Rect r = RectLayout::of(object()).rect();
    const bool horizontal = direction == ScrollbarDirection::Horizontal;
    const float length = horizontal ? r.w : r.h;
    const float start = horizontal ? r.x : r.y;
    const float handle = length * handleShare();
    const float travel = length - handle;
    // A handle as long as the bar has nowhere to go, and the division below needs a positive
    // length.
    if (travel <= 0.0f)
        return;
    setValue((along(point) - grab_ - start - handle * 0.5f) / travel);
}

} // namespace platform
