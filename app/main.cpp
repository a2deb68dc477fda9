#include <chrono>
#include <memory>
#include <string>

#include "PlayerLevelPicture.h"
#include "frontend/SdlVideo.h"
#include "frontend/Window.h"
#include "frontend/audio/MixerBackend.h"
#include "runner/CrashReplayHost.h"
#include "runner/GameSetup.h"
#include "runner/Main.h"
#include "runner/Options.h"
#include "runner/TouchFeeder.h"

namespace {
// The game's window: opened from the options, then run with the engine and the runner's parts.
class SdlGameWindow final : public tapstop::GameWindow {
public:
    static std::unique_ptr<tapstop::GameWindow>
    open(const tapstop::Options& options, std::chrono::steady_clock::time_point startedAt,
         std::string& error) {
        std::unique_ptr<SdlGameWindow> w(new SdlGameWindow());
        w->options_.width = options.width;
        w->options_.height = options.height;
        w->options_.fullscreen = options.fullscreen;
        w->options_.screenshotPath = options.screenshotFile;
        w->options_.screenshotAt = options.screenshotAt;
        w->options_.seconds = options.seconds;
        w->options_.passInput = options.replayFile.empty();
        w->options_.programCachePath = tapstop::programCacheFile(options);
        w->options_.startedAt = startedAt;
        w->window_ = tapstop::frontend::OpenWindow::open(w->options_, error);
        if (!w->window_)
            return nullptr;
        return w;
    }

    tapstop::WindowRunResult run(platform::Engine& engine, tapstop::TouchFeeder& feeder,
                                 tapstop::CrashReplayHost* crashReplay) override {
        tapstop::WindowRunResult result;
        tapstop::frontend::WindowOptions w = options_;
        w.beforeFrame = [&feeder] { feeder.beforeFrame(); };
        if (crashReplay)
            w.takeover = [crashReplay](bool endEarly) { return crashReplay->takeover(endEarly); };
        w.firstPictureShown = [&result](double ms) { result.firstPictureMs = ms; };
        tapstop::PlayerLevelPicture picture;
        w.afterPicture = [&picture](platform::Engine& e, const auto& world) {
            picture.afterFrame(e, world);
        };
        result.status = window_->run(engine, w);
        return result;
    }

private:
    SdlGameWindow() = default;
    tapstop::frontend::WindowOptions options_;
    std::unique_ptr<tapstop::frontend::OpenWindow> window_;
};
} // namespace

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
    window.open = [startedAt](const tapstop::Options& options, std::string& error) {
        return SdlGameWindow::open(options, startedAt, error);
    };
    return tapstop::runMain(argc, argv, &window);
}
