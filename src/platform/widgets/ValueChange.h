#pragma once

#include <vector>

#include "platform/core/Event.h"
#include "platform/scene/EventArg.h"
#include "platform/scene/EventBinding.h"

namespace platform {

// Stores a widget's new value and announces it: the operations bound in data first, then the
// listeners. An unchanged value announces nothing.
template <class T>
void notifyChange(T& stored, T value, const std::vector<EventBinding>& bindings,
                  Event<T>& listeners) {
    if (value == stored)
        return;
    stored = value;
    for (const EventBinding& b : bindings)
        b.invoke(EventArg{value});
    listeners.fire(value);
}

} // namespace platform
