#pragma once

#include <cstdint>
#include <vector>

#include "runner/ReplayFile.h"
#include "runner/ReplayFrames.h"

namespace platform {
class Engine;
class SteppedClock;
} // namespace platform

namespace tapstop {

class RunRecorder;
struct Options;

// The options of the recorded session: its scene, seed, screen size and debug mode; no taps, no
// autoplayer.
void takeReplayOptions(const ReplayFile& file, Options& options);
// Before the first scene: the stored values and the quality level the recorded session began
// with. Raises platform::Error naming the file for a malformed snapshot, or when a scene or
// template file the session loaded differs from this game's (another level).
void startFromReplay(platform::Engine& engine, const ReplayFile& file);

// Plays a recorded session into an engine built on a stepped clock: before each frame the clock
// reads what the recorded frame read and the inputs made before it are reported again, so the
// game runs as it did. Scripted presses are traced as the runner traced them.
class ReplayPlayer {
public:
    // The clock must already read the file's start time when the engine is made.
    ReplayPlayer(platform::Engine& engine, platform::SteppedClock& clock, const ReplayFile& file,
                 RunRecorder* recorder);
    // Raises platform::Error when the frames are damaged.
    void beforeFrame();
    bool done() const { return played_ >= file_.frameCount; }
    std::int64_t played() const { return played_; }

private:
    void apply(const ReplayInput& input);

    platform::Engine& engine_;
    platform::SteppedClock& clock_;
    const ReplayFile& file_;
    RunRecorder* recorder_;
    ReplayFrameReader reader_;
    std::vector<ReplayInput> inputs_;
    std::int64_t played_ = 0;
    int width_;
    int height_;
};

} // namespace tapstop
