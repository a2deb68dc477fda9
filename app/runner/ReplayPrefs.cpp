/*
 * Turns the stored values into JSON and back without losing a byte of any text. snapshotPrefs
 * writes one object per entry; readSnapshot is its inverse and serves both checkPrefsSnapshot,
 * which drops the result, and restorePrefs, which hands it to the store. What one side writes the
 * other must accept, so a change to a field name or a value's form belongs in both.
 */
#include "runner/ReplayPrefs.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/Error.h"
#include "platform/prefs/Preferences.h"
#include "platform/widgets/Utf8.h"

namespace tapstop {

namespace {
using Entry = platform::Preferences::Entry;

bool isUtf8(const std::string& s) {
    return platform::decodeUtf8(s).has_value();
}

std::string toHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // A plain char may be negative and would then index before kDigits. Byte E9 gives "e9".
        const auto b = static_cast<unsigned char>(c);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

// Takes just what toHex writes, an even count of lower-case digits, so "E9" is refused while "e9"
// gives 14 * 16 + 9 = 233. On false, `out` may hold the bytes read so far.
bool fromHex(const std::string& hex, std::string& out) {
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    if (hex.size() % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

// Text as JSON holds it: itself when UTF-8, else its bytes in hexadecimal under `hexName`.
void putText(nlohmann::json& out, const char* name, const char* hexName, const std::string& text) {
    if (isUtf8(text))
        out[name] = text;
    else
        out[hexName] = toHex(text);
}

bool takeText(const nlohmann::json& v, const char* name, const char* hexName, std::string& out) {
    // A plain field of the wrong type fails at once, without a try at the hexadecimal one. The
    // comma assigns the text and then yields true.
    if (const auto it = v.find(name); it != v.end())
        return it->is_string() && (out = it->get<std::string>(), true);
    if (const auto it = v.find(hexName); it != v.end())
        return it->is_string() && fromHex(it->get<std::string>(), out);
    return false;
}

bool readEntry(const nlohmann::json& v, Entry& e) {
    // Exactly two fields, the key and one value, so an entry with both "i" and "f" is refused
    // here.
    if (!v.is_object() || v.size() != 2 || !takeText(v, "k", "kx", e.key))
        return false;
    if (const auto i = v.find("i"); i != v.end()) {
        e.type = Entry::Type::Int;
        if (!i->is_number_integer() || *i < INT32_MIN || *i > INT32_MAX)
            return false;
        e.number = i->get<int>();
        return true;
    }
    if (const auto f = v.find("f"); f != v.end()) {
        e.type = Entry::Type::Float;
        if (!f->is_number())
            return false;
        e.real = f->get<double>();
        return std::isfinite(e.real);
    }
    e.type = Entry::Type::String;
    // What has neither "i" nor "f" must be a text; an unknown field name fails in takeText.
    return takeText(v, "s", "sx", e.text);
}

std::vector<Entry> readSnapshot(const nlohmann::json& snapshot) {
    if (!snapshot.is_array())
        throw platform::Error("the stored values are not a list");
    std::vector<Entry> entries;
    entries.reserve(snapshot.size());
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        Entry e;
        if (!readEntry(snapshot[i], e))
            throw platform::Error("stored value " + std::to_string(i + 1) + " is malformed");
        entries.push_back(std::move(e));
    }
    return entries;
}
} // namespace

nlohmann::json snapshotPrefs(const platform::Preferences& prefs) {
    nlohmann::json out = nlohmann::json::array();
    for (const Entry& e : prefs.entries()) {
        nlohmann::json v = nlohmann::json::object();
        putText(v, "k", "kx", e.key);
        switch (e.type) {
        case Entry::Type::Int:
            v["i"] = e.number;
            break;
        // readEntry refuses a value that is not finite, so it is replaced before it goes out;
        // copysign keeps a negative infinity negative.
        case Entry::Type::Float:
            // Any value beyond a float's range reads as the reader's fallback; the largest finite
            // one reads the same way and, unlike an infinity, JSON holds it.
            v["f"] = std::isfinite(e.real)
                         ? e.real
                         : std::copysign(std::numeric_limits<double>::max(), e.real);
            break;
        case Entry::Type::String:
            putText(v, "s", "sx", e.text);
            break;
        }
        out.push_back(std::move(v));
    }
    return out;
}

void checkPrefsSnapshot(const nlohmann::json& snapshot) {
    readSnapshot(snapshot);
}

void restorePrefs(platform::Preferences& prefs, const nlohmann::json& snapshot) {
    // The whole snapshot is read before replaceAll is called, so a malformed value throws with the
    // store unchanged.
    prefs.replaceAll(readSnapshot(snapshot));
}

} // namespace tapstop
