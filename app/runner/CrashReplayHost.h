#pragma once

#include <memory>

namespace platform {
class Engine;
}

namespace tapstop {

class CrashReplay;
class ReplayRecorder;

// The game-over dialog's "Replay" in the window: the game asks through the engine's services,
// and from the next picture on the window shows the crash replay's engine instead of the game's
// until the replay has shown the crash, or the player ends it early.
class CrashReplayHost {
public:
    CrashReplayHost(platform::Engine& engine, const ReplayRecorder& recording);
    ~CrashReplayHost();
    CrashReplayHost(const CrashReplayHost&) = delete;
    CrashReplayHost& operator=(const CrashReplayHost&) = delete;

    // Once per picture: the engine to show instead of the game's, or nullptr. `endEarly` (a tap,
    // Escape) drops a replay in progress.
    platform::Engine* takeover(bool endEarly);

private:
    platform::Engine& engine_;
    const ReplayRecorder& recording_;
    bool requested_ = false;
    std::unique_ptr<CrashReplay> replay_;
};

} // namespace tapstop
