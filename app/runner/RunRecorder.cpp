/*
 * Turns the game's events into two results: a JSON line for each in the optional trace, and
 * running totals for the report. Events come in through the listener set on the engine and through
 * the scene subscription, and meet in record(), which updates the totals, writes the line and then
 * calls the tap. Touches made between frames wait in a queue until their frame's time is known,
 * and any later line flushes that queue first, so the trace keeps its order.
 */
#include "runner/RunRecorder.h"

#include "common/GameEvents.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Scene.h"

namespace tapstop {

RunRecorder::RunRecorder(platform::Engine& engine, const std::string& traceFile) : engine_(engine) {
    if (!traceFile.empty())
        trace_ = std::make_unique<platform::OutputFile>(traceFile);
    // The listener captures `this` and takes the place of the earlier one, which gets no events
    // from here and is kept for the destructor to put back.
    previousListener_ = GameEvents::setListener(
        engine_, [this](std::string_view ev, const nlohmann::json& data) { record(ev, data); });
    sceneSubscription_ = engine_.sceneLoaded().subscribe([this](platform::Scene& scene) {
        record("scene", {{"name", scene.name()}});
    });
}

RunRecorder::~RunRecorder() {
    GameEvents::setListener(engine_, std::move(previousListener_));
    engine_.sceneLoaded().unsubscribe(sceneSubscription_);
}

void RunRecorder::record(std::string_view event, const nlohmann::json& data) {
    // An event lacking its key leaves score, difficulty or game time as it was. The totals change
    // before the write and the tap, so a summary() taken from the tap already counts this event.
    if (event == "spawn")
        ++spawned_;
    else if (event == "status" && data.value("status", "") == "Crash")
        ++crashes_;
    else if (event == "score")
        score_ = data.value("score", score_);
    else if (event == "difficulty")
        difficulty_ = data.value("value", difficulty_);
    else if (event == "unlock")
        unlocked_.push_back(data.value("level", ""));
    else if (event == "game_over") {
        gameOver_ = true;
        gameTime_ = data.value("gameTime", gameTime_);
    } else if (event == "scene") {
        // The reset comes before the write, so the "scene" line opens the new run.
        startRun();
    }
    write(event, data, engine_.time().realtimeSinceStartup(), engine_.time().frameCount());
    if (tap_)
        tap_(event, data);
}

void RunRecorder::startRun() {
    ++runs_;
    spawned_ = 0;
    crashes_ = 0;
    score_ = 0;
    gameOver_ = false;
    gameTime_ = 0.0;
    difficulty_.clear();
    unlocked_.clear();
}

void RunRecorder::recordForNextFrame(std::string_view event, const nlohmann::json& data) {
    // Without a trace nothing would be written, so nothing is queued. At frame count 41 the entry
    // is stamped 42.
    if (trace_)
        pending_.push_back({std::string(event), data, engine_.time().frameCount() + 1});
}

void RunRecorder::writePending() {
    // Stamped with the time the frame read, once it has: a window's clock moves on between the
    // touch and the frame, and a replay knows only the frame's time.
    std::vector<Pending> due;
    // Emptied before the loop because write() calls back here while `pending_` holds anything; the
    // swap ends that recursion.
    due.swap(pending_);
    for (const Pending& p : due) {
        // An entry for frame 42 flushed by an event inside frame 42 takes that frame's time;
        // flushed while the count is still 41, it takes the clock's.
        const bool ran = engine_.time().frameCount() >= p.frame;
        write(p.event, p.data, ran ? engine_.time().realtimeSinceStartup() : engine_.clock().now(),
              p.frame);
    }
}

void RunRecorder::write(std::string_view event, const nlohmann::json& data, double t,
                        std::int64_t frame) {
    if (!trace_ || !trace_->ok())
        return;
    if (!pending_.empty())
        writePending();
    // The event's own fields are merged in last, so one named "t", "frame" or "ev" would replace
    // the stamp.
    nlohmann::json line = {{"t", t}, {"frame", frame}, {"ev", event}};
    for (auto it = data.begin(); it != data.end(); ++it)
        line[it.key()] = it.value();
    // Names from outside (files, objects) may not be UTF-8: written with replacement characters.
    trace_->write(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n');
}

void RunRecorder::finish() {
    writePending();
    if (trace_)
        trace_->commit();
}

nlohmann::json RunRecorder::summary() const {
    return {{"score", score_},       {"gameOver", gameOver_}, {"gameTime", gameTime_},
            {"spawned", spawned_},   {"crashes", crashes_},   {"difficulty", difficulty_},
            {"unlocked", unlocked_}, {"runs", runs_}};
}

} // namespace tapstop
