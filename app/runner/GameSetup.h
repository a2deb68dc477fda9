#pragma once

#include <memory>
#include <string>

namespace platform {
class Engine;
class SoundBackend;
class Preferences;
class RealClock;
} // namespace platform

namespace tapstop {

struct Options;

// Everything a run of the game needs besides its front end: the engine with the game's
// components and scenes registered and the local outside services in place.
std::unique_ptr<platform::Engine> makeGameEngine(const Options& options, platform::RealClock* clock,
                                                 std::unique_ptr<platform::SoundBackend> sound);
// The preferences store of a run: tapstop.sqlite in --data-dir or the user's data folder.
std::string preferencesFile(const Options& options);
// The window's cache of linked shader programs, beside the store.
std::string programCacheFile(const Options& options);
// The scene a run starts in: the one asked for, else the main menu, else the first level.
std::string startScene(platform::Engine& engine, const Options& options);
// Marks the store so that the day's level starts as its daily challenge (`date` "YYYY-MM-DD"),
// or, with an empty date, clears a mark a session before left behind.
void markDailyRun(platform::Preferences& prefs, const std::string& date);
// Once the first scene is active: debug mode entered at the start unlocks every level in the
// menu, as the version taps do.
void announceDebugMode(platform::Engine& engine);

} // namespace tapstop
