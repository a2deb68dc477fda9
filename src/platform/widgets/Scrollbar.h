#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Event.h"
#include "platform/scene/EventBinding.h"
#include "platform/scene/FieldTable.h"
#include "platform/widgets/Interactive.h"
#include "platform/widgets/Rect.h"
#include "platform/widgets/ScrollbarDirection.h"

namespace platform {

// A bar with a handle whose position is a value from 0 to 1. The value stays within 0 to 1
// whatever is written: past either end it stops at that end. A touch on the track brings the
// handle under the finger; dragging moves it along.
class Scrollbar : public Interactive {
public:
    // The handle's share of the bar, 0 to 1.
    float size = 0.2f;
    ScrollbarDirection direction = ScrollbarDirection::Horizontal;
    // Operations called with the new value (a float) on every change, before the listeners.
    std::vector<EventBinding> onValueChanged;

    static void describe(FieldTable<Scrollbar>& t);

    float value() const { return value_; }
    // Clamps to 0..1 and raises the change event only when that changes the value. NaN changes
    // nothing.
    void setValue(float value);
    void setValueWithoutNotify(float value);
    // The handle on the canvas in reference units.
    Rect handleRect() const;

    SubscriptionId addListener(std::function<void(float)> listener) {
        return changed_.subscribe(std::move(listener));
    }
    void removeListener(SubscriptionId id) { changed_.unsubscribe(id); }

protected:
    void touchBegan(glm::vec2 point) override;
    void touchMoved(glm::vec2 point) override;

private:
    float handleShare() const;
    float along(glm::vec2 point) const;
    void dragTo(glm::vec2 point);

    float value_ = 0.0f;
    float grab_ = 0.0f; // where on the handle it was taken, from its centre, in reference units
    Event<float> changed_;
};

} // namespace platform
