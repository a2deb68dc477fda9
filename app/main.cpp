#include <chrono>
#include <memory>
#include <string>

#include "frontend/SdlVideo.h"
#include "frontend/Window.h"
#include "frontend/audio/MixerBackend.h"
#include "runner/CrashReplayHost.h"
#include "runner/GameSetup.h"
#include "runner/Main.h"
#include "runner/Options.h"
#include "runner/TouchFeeder.h"

int main(int argc, char** argv) {
    // As early as the program can: the report's time to the first picture counts from here.
    const auto startedAt = std::chrono::steady_clock::now();
    std::unique_ptr<tapstop::frontend::SdlVideo> video;
    tapstop::WindowFrontEnd window;
    window.makeSound = [&video] {
        // SDL's video starts before the sound device opens on its worker thread (see SdlVideo);
        // a display that cannot start is reported when the window opens.
        std::string noDisplay;
        video = tapstop::frontend::SdlVideo::start(noDisplay);
        return tapstop::frontend::makeMixerBackend();
    };
    window.run = [startedAt](platform::Engine& engine, const tapstop::Options& options,
                             tapstop::TouchFeeder& feeder, tapstop::CrashReplayHost* crashReplay) {
        tapstop::WindowRunResult result;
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
        w.programCachePath = tapstop::programCacheFile(options);
        w.startedAt = startedAt;
        w.firstPictureShown = [&result](double ms) { result.firstPictureMs = ms; };
        result.status = tapstop::frontend::runWindow(engine, w);
        return result;
    };
    return tapstop::runMain(argc, argv, &window);
}
