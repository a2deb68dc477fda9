#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/AudioClip.h"
#include "platform/scene/Prefab.h"

namespace platform {

// Finds asset files in an ordered list of roots (each with scenes/, templates/, sounds/) and
// caches templates and clips. Safe to use from the background loader thread.
class AssetLibrary {
public:
    explicit AssetLibrary(std::vector<std::string> roots);

    const std::vector<std::string>& roots() const { return roots_; }
    // Full path of roots[i]/relative for the first root that has it, or "" if none does.
    std::string find(const std::string& relative) const;
    // A configuration file config/<name> beside any asset root (config/services.json), parsed
    // once and then kept; raises Error when missing or malformed.
    nlohmann::json config(const std::string& name) const;
    // Adds a configuration from memory (made at start-up from other files), found by config()
    // before any file of that name.
    void addConfig(const std::string& name, nlohmann::json value);
    // Reads and parses a JSON file within JsonReader's limits; raises Error naming the file, the
    // JSON path and the problem.
    static nlohmann::json readJson(const std::string& path);
    // readJson for the scene and template files the game plays on: notes the fingerprint of the
    // bytes read under the file's folder and name ("scenes/Level_01.json").
    nlohmann::json readData(const std::string& path);
    // Every file readData has read, with the fingerprint of what it read last.
    std::map<std::string, std::uint64_t> fingerprints() const;
    // The fingerprint of a file of the roots ("templates/Car.json") as it is now; nullopt when no
    // root has it or it cannot be read.
    std::optional<std::uint64_t> fingerprintOf(const std::string& relative) const;
    // A 64-bit hash of bytes (FNV-1a): the same on every machine.
    static std::uint64_t fingerprint(std::string_view bytes);

    // The template assets/templates/<name>.json; raises Error when missing or malformed.
    PrefabRef prefab(const std::string& name);
    // Adds a template from memory (tests, generated content); `file` names it in load errors
    // ("<name>" when empty).
    void addPrefab(const std::string& name, nlohmann::json root, const std::string& file = "");
    // The clip sounds/<name>.wav (name may carry the .wav ending); raises Error when missing.
    const AudioClip* clip(const std::string& name);
    // Adds a clip known only by name and length (tests, silent runs).
    const AudioClip* addClip(const std::string& name, double length);
    // Reads the length in seconds of a PCM WAV file; raises Error if it is not one.
    static double wavLength(const std::string& path);

private:
    std::vector<std::string> roots_;
    mutable std::mutex mutex_;
    std::map<std::string, PrefabRef> prefabs_;
    mutable std::map<std::string, nlohmann::json> configs_;
    std::map<std::string, std::unique_ptr<AudioClip>> clips_;
    std::map<std::string, std::uint64_t> fingerprints_;
};

} // namespace platform
