/*
 * Decodes UTF-8 strictly, giving up at the first malformed sequence, and erases one code point
 * from the end of a string. Empty input decodes to an empty string, not to none.
 */
#include "platform/widgets/Utf8.h"

namespace platform {

namespace {
bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}
} // namespace

std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one.
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size())
            return std::nullopt;
        // The shift leaves the payload bits, 0x1F for two bytes. One byte is excepted because the
        // mask would cost it a bit.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if (!isContinuation(b))
                return std::nullopt;
            // Each further byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
            c = (c << 6) | (b & 0x3F);
        }
        // The shortest form only, and no surrogate halves.
        constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        out.push_back(c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

void eraseLastCodePoint(std::string& text) {
    std::size_t end = text.size();
    // Steps back to just after the lead byte, which the erase then includes: "a€" is 4 bytes, end
    // stops at 2 and "a" remains.
    while (end > 0 && isContinuation(static_cast<unsigned char>(text[end - 1])))
        --end;
    // A lone run of continuation bytes goes whole.
    text.erase(end > 0 ? end - 1 : 0);
}

} // namespace platform
