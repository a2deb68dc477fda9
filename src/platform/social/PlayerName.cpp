/*
 * Turns typed or stored text into a trimmed name and, when it is refused, a message for the
 * player; the first rule broken picks the message.
 */
#include "platform/social/PlayerName.h"

#include "platform/widgets/GlyphSet.h"
#include "platform/widgets/Utf8.h"

namespace platform {

namespace {
std::string_view trimmed(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\n";
    const auto first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    // For " Ann " the first kept index is 1 and the last is 3, giving a length of 3.
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}
} // namespace

PlayerName PlayerName::check(std::string_view typed) {
    PlayerName result{std::string(trimmed(typed)), {}};
    // Gives code points, so the limit counts these and not bytes: 24 two-byte letters fit, though
    // they take 48 bytes.
    const auto points = decodeUtf8(result.name);
    if (result.name.empty())
        result.problem = "Please type a name";
    else if (!points)
        result.problem = "Only letters the game can show";
    else if (points->size() > static_cast<std::size_t>(kMaxLength))
        result.problem = "At most " + std::to_string(kMaxLength) + " characters";
    else
        for (char32_t c : *points)
            if (!isBakedGlyph(c)) {
                result.problem = "Only letters the game can show";
                break;
            }
    return result;
}

} // namespace platform
