/*
 * Hands named events to one replaceable listener and numbers objects in the order they are first
 * asked about.
 */
#include "platform/core/EventTrace.h"

namespace platform {

EventTrace::Listener EventTrace::setListener(Listener listener) {
    return std::exchange(listener_, std::move(listener));
}

void EventTrace::emit(std::string_view event, const nlohmann::json& data) const {
    if (listener_)
        listener_(event, data);
}

int EventTrace::objectId(const Object* object) {
    // The first object gets 1; a known one keeps its number.
    auto [it, inserted] = ids_.try_emplace(object, static_cast<int>(ids_.size()) + 1);
    return it->second;
}

} // namespace platform
