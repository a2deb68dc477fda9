/*
 * Resolves asset names to files under ordered roots, then loads and caches templates, clips and
 * configurations by name. A lookup tries its map under mutex_, releases the lock for the slow file
 * work, and locks again to store the result. Two threads may therefore load the same name at once;
 * emplace keeps whichever was stored first, and both callers get that one. Template reads pass
 * through readData, which also notes a hash of the bytes for later comparison with fingerprintOf.
 */
#include "platform/scene/AssetLibrary.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/Error.h"
#include "platform/scene/JsonReader.h"

namespace platform {

namespace fs = std::filesystem;

AssetLibrary::AssetLibrary(std::vector<std::string> roots) : roots_(std::move(roots)) {}

// Earlier roots win, so a file in the first root hides one of the same relative path in later
// roots. The error_code overload makes a path that cannot be examined count as absent instead of
// throwing.
std::string AssetLibrary::find(const std::string& relative) const {
    for (const auto& root : roots_) {
        const fs::path p = fs::path(root) / relative;
        std::error_code ec;
        if (fs::is_regular_file(p, ec))
            return p.string();
    }
    return {};
}

nlohmann::json AssetLibrary::readJson(const std::string& path) {
    return JsonReader::readFile(path);
}

std::uint64_t AssetLibrary::fingerprint(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would sign-extend without the cast and flip
        // the upper bits too, giving a different hash.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

namespace {
// "game/assets/scenes/Level_01.json" becomes "scenes/Level_01.json", with forward slashes on every
// platform. Files from different roots with the same folder and name share one key.
std::string folderAndName(const std::string& path) {
    const fs::path p(path);
    return (p.parent_path().filename() / p.filename()).generic_string();
}
} // namespace

nlohmann::json AssetLibrary::readData(const std::string& path) {
    const std::string text = JsonReader::readText(path);
    {
        std::lock_guard lock(mutex_);
        // Noted before parsing, so a malformed file leaves its fingerprint too.
        fingerprints_[folderAndName(path)] = fingerprint(text);
    }
    return JsonReader::parse(text, path);
}

std::map<std::string, std::uint64_t> AssetLibrary::fingerprints() const {
    std::lock_guard lock(mutex_);
    return fingerprints_;
}

std::optional<std::uint64_t> AssetLibrary::fingerprintOf(const std::string& relative) const {
    const std::string path = find(relative);
    if (path.empty())
        return std::nullopt;
    try {
        return fingerprint(JsonReader::readText(path));
    } catch (const Error&) {
        return std::nullopt;
    }
}

nlohmann::json AssetLibrary::config(const std::string& name) const {
    {
        std::lock_guard lock(mutex_);
        if (auto it = configs_.find(name); it != configs_.end())
            return it->second;
    }
    for (const auto& root : roots_) {
        // The folder is a sibling of the root: "game/assets" leads to "game/config". A trailing
        // slash on the root would make parent_path() stay inside it.
        const fs::path p = fs::path(root).parent_path() / "config" / name;
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) {
            nlohmann::json parsed = readJson(p.string());
            std::lock_guard lock(mutex_);
            return configs_.emplace(name, std::move(parsed)).first->second;
        }
    }
    throw Error("Configuration file config/" + name + " not found");
}

void AssetLibrary::addConfig(const std::string& name, nlohmann::json value) {
    std::lock_guard lock(mutex_);
    configs_[name] = std::move(value);
}

static bool validAssetName(const std::string& name) {
    // Names come from data files: keep them inside the asset folders.
    if (name.empty() || name.find("..") != std::string::npos ||
        name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    return true;
}

// The cache is searched before the name is checked, so a template added from memory may have a
// name that no file could be loaded under.
PrefabRef AssetLibrary::prefab(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = prefabs_.find(name); it != prefabs_.end())
            return it->second;
    }
    if (!validAssetName(name))
        throw Error("Template name '" + name + "' is not a plain name");
    const std::string path = find("templates/" + name + ".json");
    if (path.empty())
        throw Error("Template '" + name + "' not found (looked for templates/" + name + ".json)");
    // mutex_ must not be held here: readData locks it as well, and std::mutex is not recursive.
    auto p = std::make_shared<Prefab>(Prefab{name, path, readData(path)});
    std::lock_guard lock(mutex_);
    return prefabs_.emplace(name, std::move(p)).first->second;
}

void AssetLibrary::addPrefab(const std::string& name, nlohmann::json root,
                             const std::string& file) {
    std::lock_guard lock(mutex_);
    prefabs_[name] = std::make_shared<Prefab>(
        Prefab{name, file.empty() ? "<" + name + ">" : file, std::move(root)});
}

// Walks the chunks until "data" and divides its declared size by the byte rate from "fmt ", so
// 176400 bytes at 88200 per second give 2.0. The samples themselves are not read.
double AssetLibrary::wavLength(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char riff[12];
    if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        throw Error(path + ": not a WAV file");
    std::uint32_t byteRate = 0;
    while (in) {
        char id[4];
        std::uint32_t size = 0;
        if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4))
            break;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            char fmt[16];
            if (size < 16 || !in.read(fmt, 16))
                break;
            std::memcpy(&byteRate, fmt + 8, 4);
            // Chunks are padded to an even length: a size of 18 skips 2 more bytes, a size of 17
            // skips 1 plus the pad byte.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(id, "data", 4) == 0) {
            // Without an earlier "fmt " chunk there is no rate to divide by, so this ends in the
            // error below.
            if (byteRate == 0)
                break;
            return static_cast<double>(size) / byteRate;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    throw Error(path + ": WAV file without a readable format and data chunk");
}

const AudioClip* AssetLibrary::clip(const std::string& rawName) {
    std::string name = rawName;
    // "horn.wav" and "horn" share one cache entry; a bare ".wav" is left as it is.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".wav")
        name.resize(name.size() - 4);
    {
        std::lock_guard lock(mutex_);
        if (auto it = clips_.find(name); it != clips_.end())
            return it->second.get();
    }
    if (!validAssetName(name))
        throw Error("Sound name '" + rawName + "' is not a plain name");
    const std::string path = find("sounds/" + name + ".wav");
    if (path.empty())
        throw Error("Sound '" + name + "' not found (looked for sounds/" + name + ".wav)");
    auto c = std::make_unique<AudioClip>(AudioClip{name, path, wavLength(path)});
    std::lock_guard lock(mutex_);
    // The map owns each clip through a unique_ptr, so the returned address stays put while other
    // clips are added.
    return clips_.emplace(name, std::move(c)).first->second.get();
}

const AudioClip* AssetLibrary::addClip(const std::string& name, double length) {
    std::lock_guard lock(mutex_);
    auto& slot = clips_[name];
    slot = std::make_unique<AudioClip>(AudioClip{name, "", length});
    return slot.get();
}

} // namespace platform
