#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Engine;
}

namespace tapstop::frontend {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // With a path: after screenshotAt seconds of real time the window's picture is written
    // there as PNG and the window closes (exit 0, or 1 when the file cannot be written). A run
    // that ends sooner by itself writes its last frame's picture.
    std::string screenshotPath;
    double screenshotAt = 0;
    // Real seconds after which the window closes by itself; 0 runs until closed or quit.
    double seconds = 0;
    std::string title = "Tapstop";
    // Called before every frame's engine.update() (scripted touches, recorders).
    std::function<void()> beforeFrame;
    // False while the frames play recorded input (a replay): the window's own touches, keys and
    // focus do not reach the engine, and Escape or closing ends it.
    bool passInput = true;
    // Another engine that takes the window while it returns one (the crash replay), asked once per
    // picture: it is drawn instead and the main engine waits. A tap, a click or Escape ends it
    // early (asked with true).
    std::function<platform::Engine*(bool endEarly)> takeover;
    // Where linked shader programs are kept between runs, so a later start skips compiling them
    // (see ProgramCache); empty keeps none.
    std::string programCachePath;
    // The program's start: the first picture's time is counted from it.
    std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
    // Called once, with the milliseconds from startedAt, when the first picture is on the window.
    std::function<void(double milliseconds)> firstPictureShown;
    // Called after each frame of the engine is shown, with a way to draw its world alone into
    // a picture of a size of one's own (RGBA, rows from the top); drawing costs only when asked.
    std::function<void(platform::Engine& engine, const std::function<std::vector<std::uint8_t>(
                                                     int width, int height)>& world)>
        afterPicture;
};

class GlContext;
class ProgramCache;
class Renderer;

// A resizable window with a GLES 3.0 context and its renderer, open before there is an engine to
// show, so a caller can build the engine on another thread while the window opens.
class OpenWindow {
public:
    // Reads the options' size, full screen, title and program cache. nullptr with the reason in
    // `error` when no window can be opened.
    static std::unique_ptr<OpenWindow> open(const WindowOptions& options, std::string& error);
    ~OpenWindow();
    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;

    // Runs the engine's frames until the window is closed or the engine asks to quit: events,
    // update, draw, post-render, end of frame, paced to the target frame rate on the wall clock
    // (the caller builds the engine on a WallClock). Reads the options that are not the
    // opening's. Returns the exit status: 0, or 1 when a screenshot cannot be written (logged).
    int run(platform::Engine& engine, const WindowOptions& options);

private:
    OpenWindow() = default;
    // First, so it goes last: the renderer and its programs live in its context.
    std::unique_ptr<GlContext> gl_;
    std::unique_ptr<ProgramCache> programs_;
    std::unique_ptr<Renderer> renderer_;
};

// Opens the window and runs the engine in it; 1 when no window can be opened (logged).
int runWindow(platform::Engine& engine, const WindowOptions& options);

} // namespace tapstop::frontend
