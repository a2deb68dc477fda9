#include "runner/Main.h"
#include "frontend/Window.h"
#include "frontend/audio/MixerBackend.h"
#include "runner/CrashReplayHost.h"
#include "runner/Options.h"
#include "runner/TouchFeeder.h"

int main(int argc, char** argv) {
    tapstop::WindowFrontEnd window;
    window.makeSound = [] { return tapstop::frontend::makeMixerBackend(); };
    window.run = [](platform::Engine& engine, const tapstop::Options& options,
                    tapstop::TouchFeeder& feeder, tapstop::CrashReplayHost* crashReplay) {
        tapstop::frontend::WindowOptions w;
        w.width = options.width;
        w.height = options.height;
        w.fullscreen = options.fullscreen;
        w.screenshotPath = options.screenshotFile;
        w.screenshotAt = options.screenshotAt;
        w.seconds = options.seconds;
        w.beforeFrame = [&feeder] { feeder.beforeFrame(); };
        w.passInput = options.replayFile.empty();
        if (crashReplay)
            w.takeover = [crashReplay](bool endEarly) { return crashReplay->takeover(endEarly); };
        return tapstop::frontend::runWindow(engine, w);
    };
    return tapstop::runMain(argc, argv, &window);
}
