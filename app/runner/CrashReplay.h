#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Clock.h"
#include "runner/ReplayFile.h"

namespace platform {
class Engine;
class Scene;
} // namespace platform

namespace tapstop {

class ReplayPlayer;

// A vehicle by its place in the scene tree (child indices from a root): the same object in every
// engine that plays the same session.
using ObjectPath = std::vector<int>;

// The crash seen again: the recorded session plays in an engine of its own, without drawing, up
// to `kLeadSeconds` before the crash; from there each step() plays one recorded frame every other
// call (half speed, at the window's 30 frames a second), with the crashed vehicles marked, until
// a second after the crash.
class CrashReplay {
public:
    static constexpr double kLeadSeconds = 8.0;

    // `crashFrame` is the recorded frame of the game over; `crashed` the paths of the vehicles
    // that crashed. Raises platform::Error when the recording cannot be played.
    CrashReplay(const ReplayFile& recording, std::int64_t crashFrame,
                const std::vector<ObjectPath>& crashed);
    ~CrashReplay();

    platform::Engine& engine() { return *engine_; }
    // One picture's worth of replay; false once it has shown all it has.
    bool step();

private:
    void playFrame();
    void mark(const std::vector<ObjectPath>& crashed);

    ReplayFile file_;
    platform::SteppedClock clock_;
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<ReplayPlayer> player_;
    std::int64_t endFrame_ = 0;
    int tick_ = 0;
};

// The paths of the road vehicles in the scene whose status is Crash.
std::vector<ObjectPath> crashedVehicles(platform::Scene& scene);

} // namespace tapstop
