#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Event.h"
#include "platform/core/EventTrace.h"
#include "platform/core/OutputFile.h"

namespace platform {
class Engine;
class Scene;
} // namespace platform

namespace tapstop {

// Listens to the game's events: writes them as JSON lines (with the real time `t` and the frame
// number) when a trace file is given, and sums up the run in progress for the report (each scene
// load starts a new run). The trace is written beside its file and takes the file's name only at
// finish(), so a run that fails leaves an old trace untouched.
class RunRecorder {
public:
    // Raises platform::Error when the trace file cannot be made.
    RunRecorder(platform::Engine& engine, const std::string& traceFile);
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    void record(std::string_view event, const nlohmann::json& data);
    // For what the runner does between frames (a touch it begins): stamped with the frame about to
    // run, in which the game sees it, and with the time that frame reads; held until then.
    void recordForNextFrame(std::string_view event, const nlohmann::json& data);
    // Writes what recordForNextFrame holds; called between frames, before the next is fed.
    void writePending();
    // The game's part of the report, for the run in progress: score, gameOver, gameTime,
    // spawned, crashes, difficulty, unlocked; and runs, the count of runs so far.
    nlohmann::json summary() const;
    // Also gives every game event to `tap` (the replay recorder), after recording it.
    void setEventTap(std::function<void(std::string_view, const nlohmann::json&)> tap) {
        tap_ = std::move(tap);
    }
    // Completes the trace file; raises platform::Error naming it when any of it failed to write.
    void finish();

private:
    void startRun();
    void write(std::string_view event, const nlohmann::json& data, double t, std::int64_t frame);

    platform::Engine& engine_;
    platform::EventTrace::Listener previousListener_;
    std::unique_ptr<platform::OutputFile> trace_;
    platform::SubscriptionId sceneSubscription_ = 0;
    int runs_ = 0;
    int spawned_ = 0;
    int crashes_ = 0;
    int score_ = 0;
    bool gameOver_ = false;
    double gameTime_ = 0.0;
    std::string difficulty_;
    std::vector<std::string> unlocked_;
    std::function<void(std::string_view, const nlohmann::json&)> tap_;
    struct Pending {
        std::string event;
        nlohmann::json data;
        std::int64_t frame;
    };
    std::vector<Pending> pending_;
};

} // namespace tapstop
