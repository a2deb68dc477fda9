/*
 * Forwards a widget's event to the bound component through its type, and does nothing while either
 * is unset.
 */
#include "platform/scene/EventBinding.h"

#include "platform/scene/ComponentRegistry.h"

namespace platform {

void EventBinding::invoke(const EventArg& value) const {
    if (!target || !type)
        return;
    const bool hasFixed = !std::holds_alternative<std::monostate>(fixed);
    type->invoke(*target, method, hasFixed ? fixed : value);
}

} // namespace platform
