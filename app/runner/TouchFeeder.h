#pragma once

#include <memory>
#include <vector>

#include "runner/TapScript.h"

namespace platform {
class Engine;
}

namespace tapstop {

struct Options;
class RunRecorder;
class Autoplayer;
class ReplayPlayer;
class ReplayRecorder;

// Turns scripted taps and the autoplayer's decisions into touches: a tap begins in the frame it
// is due and ends in the next one. Used by the headless runner and the window alike.
class TouchFeeder {
public:
    // Plays the scripted taps (read beforehand, see readTapScript) and the autoplayer if asked.
    TouchFeeder(platform::Engine& engine, RunRecorder& recorder, const Options& options,
                std::vector<ScriptedTap> taps = {});
    ~TouchFeeder();
    // Call after the clock advanced and before the frame runs.
    void beforeFrame();
    // Recording and replay, either may be null: the runner's own presses are marked in the
    // recording; a replay's recorded input takes the place of taps and the autoplayer, and the
    // engine is asked to quit in the replay's last frame.
    void setReplay(ReplayRecorder* recording, ReplayPlayer* player);
    bool replaying() const { return player_ != nullptr; }

private:
    void tap(glm::vec2 position);
    platform::Engine& engine_;
    RunRecorder& recorder_;
    std::vector<ScriptedTap> taps_;
    std::size_t next_ = 0;
    std::vector<std::pair<int, glm::vec2>> down_;
    int nextFinger_ = 100;
    std::unique_ptr<Autoplayer> autoplayer_;
    ReplayRecorder* recording_ = nullptr;
    ReplayPlayer* player_ = nullptr;
};

} // namespace tapstop
