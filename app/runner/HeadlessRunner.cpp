#include "runner/HeadlessRunner.h"

#include <limits>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "runner/Options.h"
#include "runner/TouchFeeder.h"

namespace tapstop {

long runHeadless(platform::Engine& engine, platform::SteppedClock& clock, const Options& options,
                 TouchFeeder& feeder) {
    constexpr double kFrame = 1.0 / 30.0;
    const double seconds = options.seconds > 0 ? options.seconds : 60.0;
    long frames = 0;
    // Whole frames only: the last frame is the first whose real time reaches the end.
    const long total = feeder.replaying() ? std::numeric_limits<long>::max()
                                          : static_cast<long>(seconds / kFrame + 0.5);
    while (frames < total && !engine.quitRequested()) {
        clock.advance(kFrame);
        feeder.beforeFrame();
        engine.frame();
        ++frames;
    }
    return frames;
}

} // namespace tapstop
