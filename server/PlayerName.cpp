/*
 * Checks player names and derives the key they are compared by. Both paths first decode UTF-8 into
 * code points: nameProblem judges those, while nameKey folds each one and encodes it again. Names
 * have to pass nameProblem before nameKey is asked for their key, since undecodable text has no
 * key of its own.
 */
#include "PlayerName.h"

#include <locale.h>
#include <vector>
#include <wctype.h>

namespace tapstop::server {

namespace {
// Decodes UTF-8 strictly (no overlong forms, no surrogates); nullopt when it is not UTF-8.
std::optional<std::vector<char32_t>> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int length = b < 0x80         ? 1
                           : (b >> 5) == 6  ? 2
                           : (b >> 4) == 14 ? 3
                           : (b >> 3) == 30 ? 4
                                            : 0;
        if (length == 0 || i + length > text.size())
            return std::nullopt;
        // The mask drops the length marker from the lead byte. For C3 A9, length is 2 and the mask
        // 0x1f, leaving 3; the next byte adds 0x29, giving 0xE9.
        char32_t c = length == 1 ? b : b & (0x7f >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 2)
                return std::nullopt;
            c = (c << 6) | (next & 0x3f);
        }
        // The least code point that needs each length, indexed by length. C1 81 decodes to 0x41,
        // below 0x80, so it is refused as overlong.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return std::nullopt;
        out.push_back(c);
        i += length;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

bool isControl(char32_t c) {
    // C0, DEL and C1, plus the line and paragraph separators and the bidirectional controls that
    // could make a board lie about what a name says.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// glibc's C.UTF-8 knows Unicode's simple case mappings; a locale object of its own leaves the
// process's locale alone.
locale_t utf8Locale() {
    // Made once, on first use, and kept for the life of the process. Null when the system lacks
    // this locale; fold then leaves characters beyond ASCII as they are.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

char32_t fold(char32_t c) {
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    const locale_t locale = utf8Locale();
    return locale ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale)) : c;
}
} // namespace

std::optional<std::string> nameProblem(const std::string& name) {
    const auto characters = decodeUtf8(name);
    if (!characters)
        return "the name is not valid UTF-8 text";
    if (characters->empty())
        return "the name is empty: give 1 to 24 characters";
    // Counts code points, not bytes, so a letter followed by a separate combining accent counts as
    // two.
    if (characters->size() > kMaxNameCharacters)
        return "the name has " + std::to_string(characters->size()) +
               " characters; at most 24 are allowed";
    for (char32_t c : *characters)
        if (isControl(c))
            return "the name holds a control character (such as a line break or tab); use "
                   "letters, digits, spaces and punctuation";
    return std::nullopt;
}

std::string nameKey(const std::string& name) {
    std::string key;
    // Invalid text would give an empty key, making all such names equal. Stored keys are matched
    // against new ones, so a change to fold would not reach keys already in the database.
    for (char32_t c : decodeUtf8(name).value_or(std::vector<char32_t>{}))
        appendUtf8(key, fold(c));
    return key;
}

} // namespace tapstop::server
