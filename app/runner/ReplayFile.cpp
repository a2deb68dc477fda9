/*
 * Turns a recorded run into bytes and back, refusing a file that does not hold together before any
 * of it is played. The layout is a magic word, a format number, the length and text of a JSON
 * header, the length and bytes of the frames, and a checksum over everything before it. save()
 * encodes and then replaces the file; load() reads the file under a size limit and hands it to
 * parse(). parse() walks the bytes with a Cursor, checking each length before using it, then the
 * header's values, and last the frames against that header. Layout or key changes must be made on
 * both the writing and the reading side.
 */
#include "runner/ReplayFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sys/stat.h>

#include "game/GameVersion.h"
#include "platform/core/Error.h"
#include "platform/core/OutputFile.h"
#include "platform/core/RegularFile.h"
#include "runner/ReplayFrames.h"
#include "runner/ReplayPrefs.h"

namespace tapstop {

namespace {
// Eight characters with no closing zero, so sizeof gives the exact number of bytes written and
// compared.
constexpr char kMagic[8] = {'T', 'A', 'P', 'R', 'P', 'L', 'A', 'Y'};
// A five-minute run is about 100 KB; far larger is not a replay of ours.
constexpr std::size_t kMaxFileBytes = 64u << 20;
// The header is an object of lists of small objects: nothing of ours nests deeper.
constexpr int kMaxHeaderNesting = 4;
constexpr std::size_t kMaxStoredValues = 10000;
constexpr int kMinScreenSide = 64;
constexpr int kMaxScreenSide = 16384;

// FNV-1a over the bytes, with multiplication wrapping at 64 bits. Writing and reading share it, so
// a change here makes existing files fail their checksum.
std::uint64_t fnv1a(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// The last 8 bytes are the checksum of all before them.
bool checksumHolds(const std::vector<std::uint8_t>& data) {
    // Without this test, size() - 8 would wrap round to a huge number for a shorter file.
    if (data.size() < 8)
        return false;
    std::uint64_t stored;
    // Copied rather than read through a cast pointer, since the checksum may start at an address
    // not aligned for 64 bits.
    std::memcpy(&stored, data.data() + data.size() - 8, 8);
    return fnv1a(data.data(), data.size() - 8) == stored;
}

// Appends the value's bytes in the machine's own order and at the full width of T. The width must
// match the get<T>() that reads it back, so kFormat has to be four bytes wide.
template <typename T> void put(std::vector<std::uint8_t>& out, T v) {
    std::uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
}

// Bounds-checked reading of a loaded file; every problem names the file.
class Cursor {
public:
    Cursor(const std::vector<std::uint8_t>& data, const std::string& path)
        : data_(data), path_(path) {}
    template <typename T> T get() {
        T v;
        // take() throws before anything is copied if too few bytes are left.
        std::memcpy(&v, take(sizeof(T)), sizeof(T));
        return v;
    }
    const std::uint8_t* take(std::uint64_t n) {
        // Compares with what remains instead of adding n to pos_, because a length read from the
        // file could make that sum overflow. pos_ never passes the end, so the subtraction cannot
        // wrap: with 20 bytes and pos_ at 16, asking for 5 fails.
        if (n > data_.size() - pos_)
            fail("it ends early (truncated)");
        const std::uint8_t* p = data_.data() + pos_;
        pos_ += static_cast<std::size_t>(n);
        return p;
    }
    std::size_t pos() const { return pos_; }
    [[noreturn]] void fail(const std::string& problem) const {
        throw platform::Error((path_.empty() ? "Replay" : "Replay " + path_) + ": " + problem);
    }

private:
    // Held by reference: the bytes and the name must outlive the cursor.
    const std::vector<std::uint8_t>& data_;
    const std::string& path_;
    std::size_t pos_ = 0;
};

std::string hex64(std::uint64_t v) {
    // Sixteen digits and the closing zero. Padding keeps the length fixed, as parseHex64 demands:
    // 255 becomes "00000000000000ff".
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Accepts exactly what hex64 writes: sixteen digits, letters in lower case. `out` may be partly
// filled when it returns false.
bool parseHex64(const std::string& text, std::uint64_t& out) {
    if (text.size() != 16)
        return false;
    out = 0;
    for (const char c : text) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0)
            return false;
        out = out << 4 | static_cast<std::uint64_t>(d);
    }
    return true;
}

nlohmann::json headerOf(const ReplayFile& r) {
    // Starting from an explicit object keeps an empty list of assets an object; a default value
    // would be null, which readAssets refuses.
    nlohmann::json assets = nlohmann::json::object();
    for (const auto& [file, print] : r.assets)
        assets[file] = hex64(print);
    // These keys are read back in readHeader, apart from "game", which parse() and
    // otherGameVersion() look up themselves.
    return {{"game", r.gameVersion},
            {"scene", r.startScene},
            {"seed", r.seed},
            {"width", r.width},
            {"height", r.height},
            {"quality", r.quality},
            {"debug", r.debug},
            {"start", r.startTime},
            {"utc", r.utcAtClockZero},
            {"prefs", r.prefs},
            {"assets", assets},
            {"runScene", r.runScene},
            {"runStartFrame", r.runStartFrame},
            {"frameCount", r.frameCount}};
}

// Deeper nesting is refused before parsing: copying or freeing a deep value recurses.
int nestingOf(const char* text, std::size_t size) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string. Brackets inside strings
            // do not count: {"a":[{}]} nests 3 deep, {"a":"[["} only 1.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

void readAssets(ReplayFile& r, const nlohmann::json& assets, const Cursor& at) {
    if (!assets.is_object())
        at.fail("its list of level files is not an object");
    for (auto it = assets.begin(); it != assets.end(); ++it) {
        std::uint64_t print = 0;
        if (!it->is_string() || !parseHex64(it->get<std::string>(), print))
            at.fail("the fingerprint of " + it.key() + " is malformed");
        r.assets[it.key()] = print;
    }
}

// A whole number of the header within I's range: converting a float or a number beyond it
// would be undefined.
template <typename I> I whole(const nlohmann::json& h, const char* key, const Cursor& at) {
    const nlohmann::json& v = h.at(key);
    const bool fits =
        v.is_number_unsigned()
            ? v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<I>::max())
            : v.is_number_integer() && std::numeric_limits<I>::is_signed &&
                  v.get<std::int64_t>() >= std::int64_t(std::numeric_limits<I>::min()) &&
                  v.get<std::int64_t>() <= std::int64_t(std::numeric_limits<I>::max());
    if (!fits)
        at.fail(std::string("its header's ") + key + " is not a whole number in range");
    return v.get<I>();
}

void readHeader(ReplayFile& r, const nlohmann::json& h, const Cursor& at) {
    // A missing key or a value of the wrong type makes the JSON library throw; the catch turns
    // that into an error naming the file. The range checks follow once all the fields are read.
    try {
        r.startScene = h.at("scene").get<std::string>();
        r.seed = whole<std::uint64_t>(h, "seed", at);
        r.width = whole<int>(h, "width", at);
        r.height = whole<int>(h, "height", at);
        r.quality = whole<int>(h, "quality", at);
        r.debug = h.at("debug").get<bool>();
        r.startTime = h.at("start").get<double>();
        // Unlike the other keys, this one may be absent and then counts as 0.
        r.utcAtClockZero = h.value("utc", 0.0);
        r.prefs = h.at("prefs");
        readAssets(r, h.at("assets"), at);
        r.runScene = h.at("runScene").get<std::string>();
        r.runStartFrame = whole<std::int64_t>(h, "runStartFrame", at);
        r.frameCount = whole<std::int64_t>(h, "frameCount", at);
    } catch (const nlohmann::json::exception& e) {
        at.fail(std::string("its header is damaged: ") + e.what());
    }
    // The size is limited before checkPrefsSnapshot goes through the entries.
    if (!r.prefs.is_array() || r.prefs.size() > kMaxStoredValues)
        at.fail("its stored values are not a list of at most " + std::to_string(kMaxStoredValues));
    try {
        checkPrefsSnapshot(r.prefs);
    } catch (const platform::Error& e) {
        at.fail(e.what());
    }
    if (!std::isfinite(r.utcAtClockZero))
        at.fail("its calendar time is not a number");
    if (r.width < kMinScreenSide || r.height < kMinScreenSide || r.width > kMaxScreenSide ||
        r.height > kMaxScreenSide)
        at.fail("its screen size " + std::to_string(r.width) + "x" + std::to_string(r.height) +
                " is outside 64 to 16384");
    if (!std::isfinite(r.startTime) || r.startTime < 0 || r.startTime > ReplayFile::kMaxPlaySeconds)
        at.fail("its start time is out of range");
    // Frames of the run count from 1, and the start may lie just past the last frame: a recording
    // of 0 frames is accepted with runStartFrame 1, not with 2.
    if (r.frameCount < 0 || r.runStartFrame < 1 || r.runStartFrame > r.frameCount + 1)
        at.fail("its frame counts do not agree");
}

// Every frame read once, so that a damaged one is found before the first is played, and the
// frames' count and pace held to what the header says and to the play time they cover.
void checkFrames(const ReplayFile& r, const Cursor& at) {
    ReplayFrameReader reader(r.frames, r.startTime);
    std::vector<ReplayInput> inputs;
    double last = r.startTime;
    std::int64_t count = 0;
    try {
        while (!reader.atEnd()) {
            // Tested before the next frame is read, so the surplus frame itself is never decoded.
            if (count == r.frameCount)
                at.fail("it holds more frames than the " + std::to_string(r.frameCount) +
                        " its header says");
            last = reader.next(inputs);
            ++count;
            if (last - r.startTime > ReplayFile::kMaxPlaySeconds)
                at.fail("frame " + std::to_string(count) + " lies beyond the longest play time");
            // The extra second gives room for a burst at the start, when hardly any play time has
            // passed: half a second in, one and a half seconds' worth of frames is allowed.
            if (count > ReplayFile::kMaxFramesPerSecond * (last - r.startTime + 1.0))
                at.fail("its frames come faster than " +
                        std::to_string(static_cast<int>(ReplayFile::kMaxFramesPerSecond)) +
                        " a second");
        }
    } catch (const platform::Error& e) {
        // Failures raised by at.fail inside the loop arrive here too; a message that already
        // begins with "Replay " goes on unchanged. The reader's own errors get the frame's number,
        // count + 1 because the failing frame has not been counted yet.
        const std::string what = e.what();
        if (what.rfind("Replay ", 0) == 0)
            throw;
        at.fail("frame " + std::to_string(count + 1) + ": " + what);
    }
    // The loop stops at a surplus, so what is left to find here is a shortage.
    if (count != r.frameCount)
        at.fail("it holds " + std::to_string(count) + " frames, its header says " +
                std::to_string(r.frameCount));
}

// A file of another format: its header may still say which game made it, the clearer answer.
std::string otherGameVersion(const std::vector<std::uint8_t>& data) {
    // 16 bytes precede the header text: 8 of magic, 4 of format and 4 of header length, the last
    // at offset 12. An empty result means the version could not be found, and parse() then reports
    // the format numbers instead.
    if (data.size() < 16)
        return {};
    std::uint32_t size;
    std::memcpy(&size, data.data() + 12, 4);
    if (size > ReplayFile::kMaxHeaderBytes || size > data.size() - 16)
        return {};
    const auto* text = reinterpret_cast<const char*>(data.data() + 16);
    // Allows one level more than our own header, as another format may nest a little differently.
    if (nestingOf(text, size) > kMaxHeaderNesting + 1)
        return {};
    const nlohmann::json h = nlohmann::json::parse(text, text + size, nullptr, false);
    // contains() has to come first: [] on a const object requires that the key exists. A failed
    // parse gives a discarded value, which is not an object and ends here as well.
    if (!h.is_object() || !h.contains("game") || !h["game"].is_string())
        return {};
    return h["game"].get<std::string>();
}
} // namespace

std::vector<std::uint8_t> ReplayFile::encode() const {
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    put(out, kFormat);
    const std::string header = headerOf(*this).dump();
    // The same limit parse() applies, so a header too long to be read back is never written.
    if (header.size() > kMaxHeaderBytes)
        throw platform::Error("its header would take " + std::to_string(header.size()) +
                              " bytes, more than a replay may hold");
    put(out, static_cast<std::uint32_t>(header.size()));
    out.insert(out.end(), header.begin(), header.end());
    put(out, static_cast<std::uint64_t>(frames.size()));
    out.insert(out.end(), frames.begin(), frames.end());
    // The sum is computed before put() appends it, so it covers all the bytes so far and not
    // itself.
    put(out, fnv1a(out.data(), out.size()));
    return out;
}

void ReplayFile::save(const std::string& path) const {
    std::vector<std::uint8_t> bytes;
    try {
        // Encoding comes before anything touches the path, so a run that cannot be encoded leaves
        // an existing file alone.
        bytes = encode();
    } catch (const platform::Error& e) {
        throw platform::Error("Replay " + path + " cannot be written: " + e.what());
    }
    // What the game saves it replaces as a file: never written through a pipe or device.
    struct stat info {};
    // A path that does not exist yet makes stat fail and passes, as for a first save. stat follows
    // links, so a link is judged by its target.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw platform::Error("Replay " + path + " cannot be written: not a regular file");
    // A unique temporary file beside it, synced, then renamed: an old replay is never lost to a
    // half-written one, and two games on one folder never share a temporary file.
    try {
        platform::OutputFile out(path);
        out.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        out.commit();
    } catch (const platform::Error& e) {
        throw platform::Error("Replay " + std::string(e.what()));
    }
}

ReplayFile ReplayFile::load(const std::string& path) {
    std::string bytes;
    std::string problem;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        throw platform::Error("Replay " + path + ": no such file");
    if (!platform::tryReadRegularFile(path, kMaxFileBytes, bytes, problem)) {
        // Recognises the size problem by the opening words of tryReadRegularFile's message; if
        // that wording changes, this clearer text no longer appears.
        if (problem.rfind("larger than", 0) == 0)
            problem = "too large to be a replay (" + problem + ")";
        throw platform::Error("Replay " + path + ": " + problem);
    }
    return parse(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), path);
}

ReplayFile ReplayFile::parse(const std::vector<std::uint8_t>& data, const std::string& name) {
    Cursor at(data, name);
    // Repeated from load() because parse() can also be given bytes that did not come through it.
    if (data.size() > kMaxFileBytes)
        at.fail("too large to be a replay");
    // The size is tested first so that memcmp does not read past the end of a short file.
    if (data.size() < sizeof kMagic || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0)
        at.fail("not a replay file");
    at.take(sizeof kMagic);
    const auto format = at.get<std::uint32_t>();
    // Judged before the checksum, so that a file of another format is answered with its game
    // version or format number and not called damaged.
    if (format != kFormat) {
        const std::string version = otherGameVersion(data);
        if (!version.empty() && version != kGameVersion)
            at.fail("recorded by game version " + version + ", this is " + kGameVersion);
        at.fail("replay format " + std::to_string(format) + ", this game reads " +
                std::to_string(kFormat));
    }
    if (!checksumHolds(data))
        at.fail("it is damaged (checksum mismatch) or truncated");
    const auto headerSize = at.get<std::uint32_t>();
    if (headerSize > kMaxHeaderBytes)
        at.fail("its header of " + std::to_string(headerSize) + " bytes is larger than " +
                std::to_string(kMaxHeaderBytes));
    const auto* headerBytes = reinterpret_cast<const char*>(at.take(headerSize));
    // Must come before the parse below, which would otherwise build the deep value.
    if (nestingOf(headerBytes, headerSize) > kMaxHeaderNesting)
        at.fail("its header nests deeper than " + std::to_string(kMaxHeaderNesting));
    // The final false makes a syntax error yield a discarded value instead of an exception.
    nlohmann::json header =
        nlohmann::json::parse(headerBytes, headerBytes + headerSize, nullptr, false);
    if (header.is_discarded() || !header.is_object())
        at.fail("its header is not valid JSON");
    ReplayFile r;
    r.source = name;
    try {
        // The version is compared before the other fields are read, so a header from another
        // version is reported as such and not as one with missing keys.
        r.gameVersion = header.at("game").get<std::string>();
    } catch (const nlohmann::json::exception& e) {
        at.fail(std::string("its header is damaged: ") + e.what());
    }
    if (r.gameVersion != kGameVersion)
        at.fail("recorded by game version " + r.gameVersion + ", this is " + kGameVersion);
    readHeader(r, header, at);
    const auto frameBytes = at.get<std::uint64_t>();
    // take() holds the 64-bit length against the bytes really there before assign() reserves
    // memory for it.
    const std::uint8_t* frames = at.take(frameBytes);
    r.frames.assign(frames, frames + frameBytes);
    // Exactly the checksum must remain. If the stated frame length were one byte short, 9 would be
    // left and the file refused.
    if (data.size() - at.pos() != 8)
        at.fail("it has bytes after its frames");
    // Comes last because it relies on the start time and frame count that readHeader has checked.
    checkFrames(r, at);
    return r;
}

} // namespace tapstop
