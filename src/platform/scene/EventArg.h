#pragma once

#include <string>
#include <variant>

namespace platform {

// The value a widget passes to the operation it calls: nothing, a number, a flag or a text.
using EventArg = std::variant<std::monostate, float, int, bool, std::string>;

} // namespace platform
