/*
 * Scrolls content sideways by turning a 0 to 1 position into the content's anchoredPosition.x. The
 * position lives in the bar when there is one and in position_ otherwise, so readers go through
 * horizontalNormalizedPosition(). Drags change the position, and applyPosition() is the step that
 * moves the content.
 */
#include "platform/widgets/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/scene/FieldCodec.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Scrollbar.h"

namespace platform {

void ScrollRect::describe(FieldTable<ScrollRect>& t) {
    t.field("content", &ScrollRect::content)
        .field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
        .field("horizontal", &ScrollRect::horizontal)
        .field("viewport", &ScrollRect::viewport)
        .method("setHorizontalNormalizedPosition", &ScrollRect::setHorizontalNormalizedPosition);
}

int ScrollRect::contentChildCount() const {
    return content ? content->transform().childCount() : 0;
}

float ScrollRect::horizontalNormalizedPosition() const {
    return horizontalScrollbar ? horizontalScrollbar->value() : position_;
}

void ScrollRect::setHorizontalNormalizedPosition(float position) {
    if (std::isnan(position))
        return;
    if (horizontalScrollbar) {
        horizontalScrollbar->setValue(position); // its change event moves the content
    } else {
        position_ = std::clamp(position, 0.0f, 1.0f);
    }
    // Needed even with a bar: setting the value it already has raises no event, and the bar may
    // not be followed yet.
    applyPosition();
}

Rect ScrollRect::viewportRect() const {
    return RectLayout::of(viewport ? *viewport : object()).rect();
}

float ScrollRect::travel() const {
    if (!content)
        return 0.0f;
    return std::max(0.0f, RectLayout::of(*content).rect().w - viewportRect().w);
}

void ScrollRect::applyPosition() {
    // With horizontal off the content's offset is left as it stands.
    if (!content || !horizontal)
        return;
    auto* rt = content->getComponent<RectTransform>();
    const Object* parent = content->parent();
    if (!rt || !parent)
        return;
    // The offset is in the content's parent layout units, which a scaled dialog shrinks.
    const float scale = RectLayout::of(*parent).childScale().x;
    if (scale == 0.0f)
        return;
    // travel() is in canvas units, hence the division: position 0.5, travel 200 and scale 0.5 give
    // -200.
    rt->anchoredPosition.x = -horizontalNormalizedPosition() * travel() / scale;
}

// Keeps one subscription at most. The old bar is released before the new one is taken, and the
// early return makes the call from each onUpdate() cheap while still picking up a replaced bar.
void ScrollRect::follow(Scrollbar* bar) {
    if (followed_ == bar)
        return;
    if (followed_)
        followed_->removeListener(followId_);
    followed_ = bar;
    followId_ = bar ? bar->addListener([this](float) { applyPosition(); }) : 0;
}

void ScrollRect::onEnable() {
    follow(horizontalScrollbar);
    applyPosition();
}

void ScrollRect::onDisable() {
    // The listener captures this, so it must not stay on the bar while the view is disabled.
    follow(nullptr);
    Interactive::onDisable();
}

void ScrollRect::onUpdate() {
    follow(horizontalScrollbar);
    applyPosition();
}

void ScrollRect::touchMoved(glm::vec2 point) {
    const float dx = point.x - lastPoint_.x;
    // Stored before the early return, so ignored movement does not pile up into a jump later.
    lastPoint_ = point;
    const float span = travel();
    if (!horizontal || span <= 0.0f || dx == 0.0f)
        return;
    // Dragging the content left brings its right end into view.
    setHorizontalNormalizedPosition(horizontalNormalizedPosition() - dx / span);
}

} // namespace platform
