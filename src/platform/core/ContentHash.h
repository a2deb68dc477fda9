#pragma once

#include <string>
#include <string_view>

namespace platform {

// The SHA-256 of some bytes as 64 lower-case hex digits: a name for content that changes with
// every edit and that nobody can steer onto another content's name.
std::string contentHash(std::string_view bytes);

} // namespace platform
