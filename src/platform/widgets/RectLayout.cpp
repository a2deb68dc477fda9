/*
 * Finds where a widget object lands on its canvas by starting from a root rect and taking one
 * child() step per level down to the object. Each step keeps the layout rect free of scales and
 * carries the parents' scales separately, as an offset and a factor. rect() applies them, with the
 * object's own scale, only at the end.
 */
#include "platform/widgets/RectLayout.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectTransform.h"

namespace platform {

namespace {
glm::vec2 screenOf(const Object& object) {
    if (const Engine* e = object.scene().enginePtr())
        return {static_cast<float>(e->screenWidth()), static_cast<float>(e->screenHeight())};
    return {Canvas::kDefaultReferenceWidth, Canvas::kDefaultReferenceHeight};
}
} // namespace

RectLayout RectLayout::root(glm::vec2 canvasSize) {
    RectLayout l;
    l.layout_ = {0.0f, 0.0f, canvasSize.x, canvasSize.y};
    l.pivotPoint_ = canvasSize * 0.5f;
    l.portrait_ = canvasSize.y > canvasSize.x;
    return l;
}

RectLayout RectLayout::of(const Object& object) {
    // Scroll views place their content with this every frame: the chain up to the canvas sits
    // on the stack unless the hierarchy is unusually deep.
    constexpr std::size_t kOnStack = 32;
    // Filled from the object upwards, so index 0 is the object itself and the walk down reads it
    // backwards.
    std::array<const Object*, kOnStack> near{};
    std::vector<const Object*> far;
    std::size_t depth = 0;
    const Canvas* canvas = nullptr;
    for (const Object* o = &object; o; o = o->parent()) {
        if (depth < kOnStack)
            near[depth] = o;
        else
            far.push_back(o);
        ++depth;
        if ((canvas = o->getComponent<Canvas>()))
            break;
    }
    auto at = [&](std::size_t i) { return i < kOnStack ? near[i] : far[i - kOnStack]; };
    const glm::vec2 screen = screenOf(object);
    // With a canvas the walk starts below it, on the canvas's own rect.
    std::size_t i = depth;
    RectLayout l;
    if (canvas) {
        l = root(canvas->canvasSize(screen));
        // The canvas object was counted in depth; stepping over it leaves its own RectTransform
        // and local scale out of the result.
        --i;
    } else {
        l = root(screen / Canvas::scaleFactor(screen));
    }
    while (i > 0)
        l = l.child(*at(--i));
    return l;
}

RectLayout RectLayout::child(const Object& child) const {
    RectLayout c;
    glm::vec2 pivot{0.5f};
    if (const auto* rt = child.getComponent<RectTransform>()) {
        c.layout_ = rt->layoutIn(layout_, portrait_);
        pivot = rt->pivot;
    } else {
        c.layout_ = layout_;
    }
    c.portrait_ = portrait_;
    c.pivotPoint_ = c.layout_.min() + pivot * c.layout_.size();
    c.ownScale_ = glm::vec2(child.transform().localScale());
    // This object's children live in its layout space scaled about its pivot.
    c.parentScale_ = parentScale_ * ownScale_;
    // Keeps the pivot fixed under scaling: with unscaled parents, pivot 100 and scale 0.5 the
    // offset is 50, so a child point at 100 stays at 100 and one at 200 lands at 150.
    c.parentOffset_ = parentOffset_ + parentScale_ * pivotPoint_ * (1.0f - ownScale_);
    return c;
}

Rect RectLayout::rect() const {
    auto place = [&](glm::vec2 p) {
        return parentOffset_ + parentScale_ * (pivotPoint_ + ownScale_ * (p - pivotPoint_));
    };
    const glm::vec2 a = place(layout_.min());
    const glm::vec2 b = place(layout_.max());
    // A negative scale swaps the corners, so they are sorted again.
    const glm::vec2 lo = glm::min(a, b);
    const glm::vec2 hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

} // namespace platform
