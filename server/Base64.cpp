/*
 * Converts byte strings to base64 text and back. Both directions rest on one alphabet: the encoder
 * indexes it directly, and the decoder uses an inverse table built from it at compile time. No
 * state is kept between calls.
 */
#include "Base64.h"

#include <array>

namespace tapstop::server {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> decodingTable() {
    std::array<int, 256> table{};
    // Bytes outside the alphabet stay at -1, because 0 is the real value of 'A'.
    for (int& v : table)
        v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}
constexpr std::array<int, 256> kDecoding = decodingTable();
} // namespace

std::string encodeBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0})
            out += kAlphabet[(v >> shift) & 63];
    }
    // Zero, one or two bytes are left. One byte gives two characters and "==", so "M" becomes
    // "TQ=="; two give three characters and "=".
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> decodeBase64(std::string_view text) {
    std::size_t end = text.size();
    // At most two '=' are stripped; a third stays in the body and fails the table lookup.
    while (end > 0 && text.size() - end < 2 && text[end - 1] == '=')
        --end;
    const std::string_view body = text.substr(0, end);
    // Padding, when present, completes the last group of four.
    if (end != text.size() && text.size() % 4 != 0)
        return std::nullopt;
    // A single leftover character carries six bits, too few for a byte.
    if (body.size() % 4 == 1)
        return std::nullopt;
    std::string out;
    out.reserve(body.size() / 4 * 3 + 2);
    unsigned buffer = 0;
    int bits = 0;
    for (char c : body) {
        const int v = kDecoding[static_cast<unsigned char>(c)];
        if (v < 0)
            return std::nullopt;
        // Older bits fall off the top of the unsigned buffer without harm, since only the lowest
        // `bits` bits are still unread.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    return out;
}

} // namespace tapstop::server
