#include "runner/ReplayFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/GameVersion.h"
#include "platform/core/Error.h"

namespace tapstop {

namespace {
constexpr char kMagic[8] = {'T', 'A', 'P', 'R', 'P', 'L', 'A', 'Y'};
// A five-minute run is about 100 KB; far larger is not a replay of ours.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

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
    if (data.size() < 8)
        return false;
    std::uint64_t stored;
    std::memcpy(&stored, data.data() + data.size() - 8, 8);
    return fnv1a(data.data(), data.size() - 8) == stored;
}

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
        std::memcpy(&v, take(sizeof(T)), sizeof(T));
        return v;
    }
    const std::uint8_t* take(std::uint64_t n) {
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
    const std::vector<std::uint8_t>& data_;
    const std::string& path_;
    std::size_t pos_ = 0;
};

nlohmann::json headerOf(const ReplayFile& r) {
    return {{"game", r.gameVersion},
            {"scene", r.startScene},
            {"seed", r.seed},
            {"width", r.width},
            {"height", r.height},
            {"quality", r.quality},
            {"start", r.startTime},
            {"utc", r.utcAtClockZero},
            {"prefs", r.prefs},
            {"runScene", r.runScene},
            {"runStartFrame", r.runStartFrame},
            {"frameCount", r.frameCount}};
}

void readHeader(ReplayFile& r, const nlohmann::json& h, const Cursor& at) {
    try {
        r.gameVersion = h.at("game").get<std::string>();
        r.startScene = h.at("scene").get<std::string>();
        r.seed = h.at("seed").get<std::uint64_t>();
        r.width = h.at("width").get<int>();
        r.height = h.at("height").get<int>();
        r.quality = h.at("quality").get<int>();
        r.startTime = h.at("start").get<double>();
        r.utcAtClockZero = h.value("utc", 0.0);
        r.prefs = h.at("prefs");
        r.runScene = h.at("runScene").get<std::string>();
        r.runStartFrame = h.at("runStartFrame").get<std::int64_t>();
        r.frameCount = h.at("frameCount").get<std::int64_t>();
    } catch (const nlohmann::json::exception& e) {
        at.fail(std::string("its header is damaged: ") + e.what());
    }
    if (!r.prefs.is_object())
        at.fail("its stored values are not an object");
    if (!std::isfinite(r.utcAtClockZero))
        at.fail("its calendar time is not a number");
    if (r.width < 1 || r.height < 1 || r.width > 16384 || r.height > 16384)
        at.fail("its screen size is out of range");
    if (r.frameCount < 0 || r.runStartFrame < 1 || r.runStartFrame > r.frameCount + 1)
        at.fail("its frame counts do not agree");
}
} // namespace

void ReplayFile::save(const std::string& path) const {
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    put(out, kFormat);
    const std::string header = headerOf(*this).dump();
    put(out, static_cast<std::uint32_t>(header.size()));
    out.insert(out.end(), header.begin(), header.end());
    put(out, static_cast<std::uint64_t>(frames.size()));
    out.insert(out.end(), frames.begin(), frames.end());
    put(out, fnv1a(out.data(), out.size()));

    // Beside the final name, then renamed: an old replay is never lost to a half-written one.
    const std::string temp = path + ".part";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(out.data()),
                static_cast<std::streamsize>(out.size()));
        f.flush();
        if (!f) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            throw platform::Error("Replay " + path + " cannot be written");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw platform::Error("Replay " + path + " cannot be written: " + ec.message());
    }
}

ReplayFile ReplayFile::load(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw platform::Error("Replay " + path + ": no such file");
    if (std::filesystem::file_size(path, ec) > kMaxFileBytes)
        throw platform::Error("Replay " + path + ": too large to be a replay");
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(f)),
                                   std::istreambuf_iterator<char>());
    if (!f.eof() && f.fail())
        throw platform::Error("Replay " + path + " cannot be read");
    return parse(data, path);
}

ReplayFile ReplayFile::parse(const std::vector<std::uint8_t>& data, const std::string& name) {
    if (data.size() > kMaxFileBytes)
        throw platform::Error((name.empty() ? "Replay" : "Replay " + name) +
                              ": too large to be a replay");
    Cursor at(data, name);
    if (data.size() < sizeof kMagic || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0)
        at.fail("not a replay file");
    at.take(sizeof kMagic);
    const auto format = at.get<std::uint32_t>();
    if (format != kFormat)
        at.fail("replay format " + std::to_string(format) + ", this game reads " +
                std::to_string(kFormat));
    if (!checksumHolds(data))
        at.fail("it is damaged (checksum mismatch) or truncated");
    const auto headerSize = at.get<std::uint32_t>();
    const auto* headerBytes = reinterpret_cast<const char*>(at.take(headerSize));
    nlohmann::json header =
        nlohmann::json::parse(headerBytes, headerBytes + headerSize, nullptr, false);
    if (header.is_discarded() || !header.is_object())
        at.fail("its header is not valid JSON");
    ReplayFile r;
    readHeader(r, header, at);
    if (r.gameVersion != kGameVersion)
        at.fail("recorded by game version " + r.gameVersion + ", this is " + kGameVersion);
    const auto frameBytes = at.get<std::uint64_t>();
    const std::uint8_t* frames = at.take(frameBytes);
    r.frames.assign(frames, frames + frameBytes);
    if (data.size() - at.pos() != 8)
        at.fail("it has bytes after its frames");
    return r;
}

} // namespace tapstop
