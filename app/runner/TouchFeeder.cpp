/*
 * Feeds the engine's input once per frame, either from a replay or from the script and the
 * autoplayer. Each tap is pressed in one frame and remembered in `down_`, so that the next call
 * can release it.
 */
#include "runner/TouchFeeder.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "runner/Autoplayer.h"
#include "runner/Options.h"
#include "runner/ReplayPlayer.h"
#include "runner/ReplayRecorder.h"
#include "runner/RunRecorder.h"

namespace tapstop {

TouchFeeder::TouchFeeder(platform::Engine& engine, RunRecorder& recorder, const Options& options,
                         std::vector<ScriptedTap> taps)
    : engine_(engine), recorder_(recorder), taps_(std::move(taps)) {
    if (options.autoplay)
        autoplayer_ = makeAutoplayer();
}

// Defined here, where Autoplayer is a complete type, as the unique_ptr needs to delete it; the
// header only declares it.
TouchFeeder::~TouchFeeder() = default;

void TouchFeeder::tap(glm::vec2 position) {
    const int finger = nextFinger_++;
    // Marked before the press, since the mark applies to the next press the recording is told of.
    if (recording_)
        recording_->nextPressIsScripted();
    engine_.input().pressFinger(finger, position);
    down_.push_back({finger, position});
    recorder_.recordForNextFrame("touch", {{"x", position.x}, {"y", position.y}});
}

void TouchFeeder::setReplay(ReplayRecorder* recording, ReplayPlayer* player) {
    recording_ = recording;
    player_ = player;
}

void TouchFeeder::beforeFrame() {
    recorder_.writePending();
    if (player_) {
        player_->beforeFrame();
        // The recorded run had no frame after this one.
        if (player_->done())
            engine_.quit();
        return;
    }
    // Touches begun last frame end in this one.
    for (const auto& [finger, position] : down_)
        engine_.input().releaseFinger(finger, position);
    down_.clear();
    const double now = engine_.clock().now();
    // The small margin lets a tap at 0.5 go when rounding leaves the clock a hair below 0.5.
    // Overdue taps all go in this frame, each with its own finger.
    while (next_ < taps_.size() && taps_[next_].time <= now + 1e-9)
        tap(taps_[next_++].position);
    if (autoplayer_)
        for (glm::vec2 p : autoplayer_->decide(engine_))
            tap(p);
}

} // namespace tapstop
