#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Engine;
class SoundBackend;
} // namespace platform

namespace tapstop {

struct Options;
class TouchFeeder;
class CrashReplayHost;

// How a window run ended: its exit status and, once it showed one, the milliseconds from the
// program's start to its first picture.
struct WindowRunResult {
    int status = 0;
    std::optional<double> firstPictureMs;
};

// A window opened before its engine was built, waiting to show it.
class GameWindow {
public:
    virtual ~GameWindow() = default;
    // Runs the window until it closes; the feeder is called before every frame.
    // `crashReplay` (may be null) offers the game-over dialog's replay of the crash.
    virtual WindowRunResult run(platform::Engine& engine, TouchFeeder& feeder,
                                CrashReplayHost* crashReplay) = 0;
};

// What the window front end gives the runner; absent in builds without a window.
struct WindowFrontEnd {
    // Called first, on the main thread.
    std::function<std::unique_ptr<platform::SoundBackend>()> makeSound;
    // Called on the main thread while the engine is built on another, so the two overlap;
    // nullptr with the reason in `error` when no window can be opened.
    std::function<std::unique_ptr<GameWindow>(const Options&, std::string& error)> open;
};

// The whole program: options, engine, first scene, then the window or the headless loop.
// Exit status 0 on success; 2 for bad options, inputs or outputs found before the run starts (a
// scene that cannot be loaded, an unreadable tap script, an output that is an input); 1 when an
// output (trace, report, screenshot) fails to be written during or after the run.
int runMain(int argc, char** argv, const WindowFrontEnd* window);

} // namespace tapstop
