#include "platform/widgets/RectLayout.h"

#include <algorithm>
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
    return l;
}

RectLayout RectLayout::of(const Object& object) {
    std::vector<const Object*> chain;
    const Canvas* canvas = nullptr;
    for (const Object* o = &object; o; o = o->parent()) {
        chain.push_back(o);
        if ((canvas = o->getComponent<Canvas>()))
            break;
    }
    const glm::vec2 screen = screenOf(object);
    if (canvas) {
        RectLayout l = root(canvas->canvasSize(screen));
        for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
            l = l.child(**it);
        return l;
    }
    const float s = Canvas::scaleFactor(screen);
    RectLayout l = root(screen / s);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        l = l.child(**it);
    return l;
}

RectLayout RectLayout::child(const Object& child) const {
    RectLayout c;
    glm::vec2 pivot{0.5f};
    if (const auto* rt = child.getComponent<RectTransform>()) {
        c.layout_ = rt->layoutIn(layout_);
        pivot = rt->pivot;
    } else {
        c.layout_ = layout_;
    }
    c.pivotPoint_ = c.layout_.min() + pivot * c.layout_.size();
    c.ownScale_ = glm::vec2(child.transform().localScale());
    // This object's children live in its layout space scaled about its pivot.
    c.parentScale_ = parentScale_ * ownScale_;
    c.parentOffset_ = parentOffset_ + parentScale_ * pivotPoint_ * (1.0f - ownScale_);
    return c;
}

Rect RectLayout::rect() const {
    auto place = [&](glm::vec2 p) {
        return parentOffset_ + parentScale_ * (pivotPoint_ + ownScale_ * (p - pivotPoint_));
    };
    const glm::vec2 a = place(layout_.min());
    const glm::vec2 b = place(layout_.max());
    const glm::vec2 lo = glm::min(a, b);
    const glm::vec2 hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

} // namespace platform
