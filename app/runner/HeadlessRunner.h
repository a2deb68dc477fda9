#pragma once

namespace platform {
class Engine;
class SteppedClock;
} // namespace platform

namespace tapstop {

struct Options;
class TouchFeeder;

// Runs the active scene frame by frame on a stepped clock of 1/30 s per frame, as fast as the
// machine allows, feeding scripted taps and the autoplayer. Returns the number of frames run.
long runHeadless(platform::Engine& engine, platform::SteppedClock& clock, const Options& options,
                 TouchFeeder& feeder);

} // namespace tapstop
