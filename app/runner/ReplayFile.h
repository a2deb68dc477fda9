#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tapstop {

// What a run needs to play itself again exactly: the start of the session (scene, seed, window
// size, the stored values at start, debug mode), the fingerprints of the scene and template
// files it loaded and, per frame, the real time the engine read and the input reports made
// before it. Frames are encoded compactly in `frames`; see ReplayFrames.
struct ReplayFile {
    static constexpr std::uint32_t kFormat = 2;
    // A replay's header holds a few dozen stored values and file names: far more is not ours.
    static constexpr std::size_t kMaxHeaderBytes = 1u << 20;
    // The frames of the longest run this game records, at most a frame a millisecond.
    static constexpr double kMaxPlaySeconds = 7 * 86400.0;
    static constexpr double kMaxFramesPerSecond = 1000.0;

    std::string gameVersion;
    std::string startScene;
    std::uint64_t seed = 1;
    int width = 1280;
    int height = 720;
    int quality = 2;
    // The session entered debug mode from the command line at its start.
    bool debug = false;
    // The engine's real time when it was made; the first frame's length follows from it.
    double startTime = 0.0;
    // The UTC time (seconds since 1970) at which the engine's real clock read 0: what the game
    // sees as the date.
    double utcAtClockZero = 0.0;
    // Every stored value at the start; see ReplayPrefs.
    nlohmann::json prefs = nlohmann::json::array();
    // Each scene or template file the session had loaded ("scenes/Level_01.json") with the
    // fingerprint of its bytes (see AssetLibrary::fingerprint).
    std::map<std::string, std::uint64_t> assets;
    // The run this file keeps: its scene and the first frame that belongs to it (1-based). The
    // frames before it are the session that led there and replay without being shown.
    std::string runScene;
    std::int64_t runStartFrame = 1;
    std::int64_t frameCount = 0;
    std::vector<std::uint8_t> frames;
    // Where it was loaded from, for messages; not saved.
    std::string source;

    // Raises platform::Error naming `path` and the system's reason when it cannot be written;
    // never leaves a partial file under that name, nor follows a link planted beside it.
    void save(const std::string& path) const;
    // Raises platform::Error naming `path` and the problem for a missing, damaged, truncated or
    // foreign file, one of another game version, or one whose frames do not hold what its
    // header says. Every frame is checked here, before any is played.
    static ReplayFile load(const std::string& path);
    // The same checks on a file's bytes; `name` (may be empty) stands for the file in messages.
    static ReplayFile parse(const std::vector<std::uint8_t>& bytes, const std::string& name);
    // The whole file as save writes it.
    std::vector<std::uint8_t> encode() const;
};

} // namespace tapstop
