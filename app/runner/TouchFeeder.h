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

// Turns scripted taps and the autoplayer's decisions into touches: a tap begins in the frame it
// is due and ends in the next one. Used by the headless runner and the window alike.
class TouchFeeder {
public:
    // Raises platform::Error for a bad tap script.
    TouchFeeder(platform::Engine& engine, RunRecorder& recorder, const Options& options);
    ~TouchFeeder();
    // Call after the clock advanced and before the frame runs.
    void beforeFrame();

private:
    void tap(glm::vec2 position);
    platform::Engine& engine_;
    RunRecorder& recorder_;
    std::vector<ScriptedTap> taps_;
    std::size_t next_ = 0;
    std::vector<std::pair<int, glm::vec2>> down_;
    int nextFinger_ = 100;
    std::unique_ptr<Autoplayer> autoplayer_;
};

} // namespace tapstop
