#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The code points of well-formed UTF-8; none for bytes that are not (overlong forms, surrogates,
// values past U+10FFFF, cut sequences).
std::optional<std::u32string> decodeUtf8(std::string_view text);

// Removes the last code point of UTF-8 text (all its bytes); nothing when empty.
void eraseLastCodePoint(std::string& text);

} // namespace platform
