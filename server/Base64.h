#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tapstop::server {

// Standard base64 with padding.
std::string encodeBase64(std::string_view bytes);
// Standard base64; padding optional, no other characters (no line breaks). nullopt when it is
// not base64.
std::optional<std::string> decodeBase64(std::string_view text);

} // namespace tapstop::server
