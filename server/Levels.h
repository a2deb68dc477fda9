#pragma once

#include <string>

namespace tapstop::server {

// Whether `name` is one of the game's levels, which have boards: "Level_01" to "Level_07".
bool isLevel(const std::string& name);

} // namespace tapstop::server
