#pragma once

#include <string>

#include "platform/scene/EventArg.h"

namespace platform {

class Component;
struct ComponentType;

// A call written in data, such as a button's "on click: GUIController.Restart()".
struct EventBinding {
    Component* target = nullptr;
    const ComponentType* type = nullptr;
    std::string method;
    // A fixed argument from data; when empty the widget's own value is passed.
    EventArg fixed;

    // Calls the operation with the fixed argument, or with `value` when there is none.
    void invoke(const EventArg& value) const;
};

} // namespace platform
