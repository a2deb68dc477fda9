#pragma once

#include "platform/core/Event.h"
#include "platform/scene/FieldTable.h"
#include "platform/widgets/Interactive.h"
#include "platform/widgets/Rect.h"

namespace platform {

class Object;
class Scrollbar;

// A scroll view: its content's children are the entries, shown through the viewport (the
// scroll view's own rect when it has none), and touches on the content outside the viewport
// do nothing. Horizontally the content's anchoredPosition.x follows the position p (the
// horizontal bar's value when there is one): x = -p * max(0, contentWidth - viewportWidth).
// Dragging horizontally moves p, so the content follows the finger.
class ScrollRect : public Interactive {
public:
    Object* content = nullptr;
    Scrollbar* horizontalScrollbar = nullptr;
    bool horizontal = true;
    Object* viewport = nullptr;

    static void describe(FieldTable<ScrollRect>& t);

    // Every child of the content, active or not; 0 without content.
    int contentChildCount() const;
    // 0 shows the content's left end, 1 its right end.
    float horizontalNormalizedPosition() const;
    void setHorizontalNormalizedPosition(float position);
    // The viewport's rect on the canvas, reference units.
    Rect viewportRect() const;
    // Puts the content where the position says; runs each frame and on every bar change.
    void applyPosition();

    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

protected:
    void touchBegan(glm::vec2 point) override { lastPoint_ = point; }
    void touchMoved(glm::vec2 point) override;

private:
    // Canvas units the content can travel: its width beyond the viewport's.
    float travel() const;
    void follow(Scrollbar* bar);

    float position_ = 0.0f;
    glm::vec2 lastPoint_{0.0f};
    Scrollbar* followed_ = nullptr;
    SubscriptionId followId_ = 0;
};

} // namespace platform
