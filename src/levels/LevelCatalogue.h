#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "levels/LevelEntry.h"

namespace platform {
class AssetLibrary;
class Engine;
} // namespace platform

// The levels in play order, read from the data file levels.json under the asset roots; the
// first root that has one gives it, so a test or a mod can stand in a catalogue of its own.
// Later entries (player-made levels) are added after the built-in ones at run time.
class LevelCatalogue {
public:
    static constexpr char kFile[] = "levels.json";
    // Hostile files stay small: more levels than this is a data error.
    static constexpr std::size_t kMaxLevels = 1000;

    // Reads the catalogue from the asset roots; raises platform::Error naming the file, the JSON
    // path and the problem when it is missing or wrong.
    static LevelCatalogue load(const platform::AssetLibrary& assets);
    // `file` names the data in errors.
    static LevelCatalogue fromJson(const nlohmann::json& data, const std::string& file);

    // The engine's catalogue, read on first use and kept for the engine's life, so entries
    // added at run time are seen by every later scene.
    static LevelCatalogue& of(platform::Engine& engine);

    const std::vector<LevelEntry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    // The entry of that scene name, or nullptr.
    const LevelEntry* find(const std::string& name) const;
    // Appends a level after those there are; raises platform::Error for a name that is not a
    // plain scene name or is listed already, leaving the catalogue unchanged.
    void add(LevelEntry entry);

private:
    std::vector<LevelEntry> entries_;
};
