#pragma once

#include <functional>
#include <vector>

#include "platform/core/Event.h"
#include "platform/scene/EventBinding.h"
#include "platform/scene/FieldTable.h"
#include "platform/widgets/Interactive.h"

namespace platform {

// Clicks when a touch that began on it ends over it, while it can interact. Sits on an object
// with an Image, which the front end draws darker and a little smaller while pressed.
class Button : public Interactive {
public:
    bool interactable = true;
    // Operations called by a click, in order, before the code listeners.
    std::vector<EventBinding> onClick;

    static void describe(FieldTable<Button>& t);

    // Listeners run after the data bindings, in the order added.
    SubscriptionId addListener(std::function<void()> listener);
    void removeListener(SubscriptionId id);
    // Runs the click now, as a touch would: bindings, then listeners.
    void click();
    // A touch that began on it is still down.
    bool isPressed() const { return pressed(); }

protected:
    bool interactableSelf() const override { return interactable; }
    void touchEnded(glm::vec2 point, bool overSelf) override;

private:
    Event<> clicked_;
};

} // namespace platform
