/*
 * Turns a touch released over the button into a click, which invokes the data-bound operations and
 * then fires the event that code listeners subscribe to.
 */
#include "platform/widgets/Button.h"

#include "platform/scene/FieldCodec.h"

namespace platform {

void Button::describe(FieldTable<Button>& t) {
    t.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .method("click", &Button::click);
}

SubscriptionId Button::addListener(std::function<void()> listener) {
    return clicked_.subscribe(std::move(listener));
}

void Button::removeListener(SubscriptionId id) {
    clicked_.unsubscribe(id);
}

void Button::click() {
    for (const EventBinding& b : onClick)
        b.invoke(EventArg{});
    clicked_.fire();
}

void Button::touchEnded(glm::vec2, bool overSelf) {
    // click() itself makes no such test, so a direct call runs even while the button cannot
    // interact.
    if (overSelf && canInteract())
        click();
}

} // namespace platform
