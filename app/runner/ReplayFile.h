#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tapstop {

// What a run needs to play itself again exactly: the start of the session (scene, seed, window
// size, the stored values at start) and, per frame, the real time the engine read and the input
// reports made before it. Frames are encoded compactly in `frames`; see ReplayFrames.
struct ReplayFile {
    static constexpr std::uint32_t kFormat = 1;

    std::string gameVersion;
    std::string startScene;
    std::uint64_t seed = 1;
    int width = 1280;
    int height = 720;
    int quality = 2;
    // The engine's real time when it was made; the first frame's length follows from it.
    double startTime = 0.0;
    // The UTC time (seconds since 1970) at which the engine's real clock read 0: what the game
    // sees as the date. Files made before it was kept read 0.
    double utcAtClockZero = 0.0;
    // Every stored value at the start: {"key": {"i": 1} | {"f": 0.5} | {"s": "text"}}.
    nlohmann::json prefs = nlohmann::json::object();
    // The run this file keeps: its scene and the first frame that belongs to it (1-based). The
    // frames before it are the session that led there and replay without being shown.
    std::string runScene;
    std::int64_t runStartFrame = 1;
    std::int64_t frameCount = 0;
    std::vector<std::uint8_t> frames;

    // Raises platform::Error naming `path` when it cannot be written; never leaves a partial
    // file under that name.
    void save(const std::string& path) const;
    // Raises platform::Error naming `path` and the problem for a missing, damaged, truncated or
    // foreign file, or one of another game version.
    static ReplayFile load(const std::string& path);
    // The same checks on a file's bytes; `name` (may be empty) stands for the file in messages.
    static ReplayFile parse(const std::vector<std::uint8_t>& data, const std::string& name);
};

} // namespace tapstop
