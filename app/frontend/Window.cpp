/*
 * Opens a window with its GL context, shader program cache and renderer, then runs an engine in it
 * frame by frame. Each pass of the loop measures the window, then either shows one picture of the
 * takeover's engine or gives the main engine a full frame: input, screen size, update, render,
 * swap, screenshot, callbacks, post-render and end of frame. Both paths share the renderer, the
 * first-picture report and the screenshot writer, and pace themselves to the target rate of the
 * engine they showed.
 */
#include "frontend/Window.h"

#include <chrono>
#include <memory>
#include <thread>

#include "frontend/GlContext.h"
#include "frontend/ProgramCache.h"
#include "frontend/Renderer.h"
#include "frontend/Screenshot.h"
#include "frontend/WindowEvents.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/DebugDraw.h"

namespace tapstop::frontend {

namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Window size and drawable size are kept apart because they can differ on a high-density display:
// SDL reports mouse positions in window units, while rendering needs pixels.
WindowEvents::Sizes sizesOf(const GlContext& gl) {
    WindowEvents::Sizes s;
    SDL_GetWindowSize(gl.window(), &s.windowWidth, &s.windowHeight);
    gl.drawableSize(s.drawableWidth, s.drawableHeight);
    return s;
}
// Sleeps until one frame's length after frameStart: at 60 fps, a frame that took 5 ms waits about
// 11.7 ms more. A frame that is already late returns at once, and since the next one takes a fresh
// start time, lost time is not caught up. A rate of 0 or less means no wait.
void paceTo(Clock::time_point frameStart, int fps) {
    if (fps <= 0)
        return;
    const auto due = frameStart + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(1.0 / fps));
    if (due > Clock::now())
        std::this_thread::sleep_until(due);
}

// One picture of another engine; its input is only a way out. False when the window closes.
bool showTakeover(platform::Engine& other, Renderer& renderer, GlContext& gl,
                  const WindowEvents::Sizes& sizes, const WindowOptions& options) {
    SDL_Event event;
    bool endEarly = false;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            return false;
        endEarly = endEarly || event.type == SDL_FINGERDOWN || event.type == SDL_MOUSEBUTTONDOWN ||
                   (event.type == SDL_KEYDOWN &&
                    (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK));
    }
    // Ending early draws nothing in this pass; the loop asks the takeover again on its next one.
    if (endEarly) {
        options.takeover(true);
        return true;
    }
    renderer.render(other, 0, sizes.drawableWidth, sizes.drawableHeight);
    gl.swap();
    return true;
}
} // namespace

std::unique_ptr<OpenWindow> OpenWindow::open(const WindowOptions& options, std::string& error) {
    GlContextSettings settings;
    settings.title = options.title;
    settings.width = options.width;
    settings.height = options.height;
    settings.fullscreen = options.fullscreen;
    std::unique_ptr<OpenWindow> window(new OpenWindow());
    // The context comes first because the program cache and the renderer are built in it.
    window->gl_ = GlContext::create(settings, error);
    if (!window->gl_)
        return nullptr;
    // Exceptions from either constructor become an error text, so callers have one way of failing
    // to handle: nullptr with `error` filled in.
    try {
        window->programs_ = std::make_unique<ProgramCache>(options.programCachePath);
        window->renderer_ = std::make_unique<Renderer>(window->programs_.get());
    } catch (const std::exception& e) {
        error = std::string("cannot start the renderer: ") + e.what();
        return nullptr;
    }
    return window;
}

// Defined here, where the three owned types are complete; the header only declares them, and
// unique_ptr cannot delete an incomplete type.
OpenWindow::~OpenWindow() = default;

int runWindow(platform::Engine& engine, const WindowOptions& options) {
    std::string error;
    std::unique_ptr<OpenWindow> window = OpenWindow::open(options, error);
    if (!window) {
        platform::Log::error(error);
        return 1;
    }
    return window->run(engine, options);
}

int OpenWindow::run(platform::Engine& engine, const WindowOptions& options) {
    GlContext* gl = gl_.get();
    ProgramCache* programs = programs_.get();
    Renderer* renderer = renderer_.get();
    std::string error;
    bool pictureShown = false;
    // The cache is written once the player has a picture, so writing it never delays one.
    const auto shown = [&] {
        if (pictureShown)
            return;
        pictureShown = true;
        if (options.firstPictureShown)
            options.firstPictureShown(
                std::chrono::duration<double, std::milli>(Clock::now() - options.startedAt)
                    .count());
        programs->save();
    };

    WindowEvents events(engine);
    // screenshotAt and seconds count from here, not from startedAt, so the time spent opening the
    // window is left out while a takeover's time is included.
    const Clock::time_point start = Clock::now();
    int status = 0;
    while (true) {
        const Clock::time_point frameStart = Clock::now();
        // Measured anew each frame, so a resized window is followed without handling a resize
        // event.
        WindowEvents::Sizes sizes = sizesOf(*gl);
        const auto screenshotDue = [&] {
            return !options.screenshotPath.empty() && secondsSince(start) >= options.screenshotAt;
        };
        // The picture is of what the window shows, the takeover's engine included.
        const auto writeScreenshot = [&](platform::Engine& onScreen) {
            // Draws the scene a second time, into memory. A failed write only sets the exit
            // status; leaving the loop is up to the code around the call.
            const auto pixels =
                renderer->renderToPixels(onScreen, sizes.drawableWidth, sizes.drawableHeight);
            if (!writePng(options.screenshotPath, sizes.drawableWidth, sizes.drawableHeight, pixels,
                          error)) {
                platform::Log::error(error);
                status = 1;
            }
        };
        if (platform::Engine* other = options.takeover ? options.takeover(false) : nullptr) {
            if (!showTakeover(*other, *renderer, *gl, sizes, options))
                break;
            shown();
            if (screenshotDue()) {
                writeScreenshot(*other);
                break;
            }
            paceTo(frameStart, other->time().targetFrameRate());
            // Skips the rest of the pass, so the main engine gets no input, update or endFrame
            // while another engine is on screen.
            continue;
        }
        SDL_Event event;
        bool closed = false;
        while (SDL_PollEvent(&event)) {
            // During a replay `events` is handed nothing, so closing the window and Escape are
            // caught here instead.
            if (options.passInput)
                events.handle(event, sizes);
            else
                closed = closed || event.type == SDL_QUIT ||
                         (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE);
        }
        if (closed || events.quitRequested())
            break;
        events.syncTextInput();
        if (events.takeFullscreenToggle()) {
            gl->setFullscreen(!gl->fullscreen());
            // The switch can change the drawable size, and the engine and the renderer below must
            // both get the new one.
            sizes = sizesOf(*gl);
        }
        // Set before the update, so the frame is computed for the same size it is drawn at.
        engine.setScreenSize(sizes.drawableWidth, sizes.drawableHeight);

        if (options.beforeFrame)
            options.beforeFrame();
        engine.update();
        renderer->render(engine, 0, sizes.drawableWidth, sizes.drawableHeight);
        // The picture is whole: show it before the screenshot's second drawing and its encoding.
        gl->swap();
        shown();
        // A run that ends first (a replay's last frame, the game quitting, --seconds) still
        // leaves the picture that was asked for: its last frame.
        const bool lastFrame = engine.quitRequested() ||
                               (options.seconds > 0 && secondsSince(start) >= options.seconds);
        // With seconds = 5 and screenshotAt = 10, the due time is never reached, but the frame
        // that passes 5 s counts as the last and is written.
        const bool screenshotNow =
            screenshotDue() || (lastFrame && !options.screenshotPath.empty());
        if (screenshotNow)
            writeScreenshot(engine);
        // The function handed over refers to this run's renderer and engine, so it is meant for
        // use during the call, not for keeping.
        if (options.afterPicture)
            options.afterPicture(engine, [&](int width, int height) {
                return renderer->renderWorldToPixels(engine, width, height);
            });
        engine.postRender();
        // Comes after the window's picture, the screenshot and afterPicture, so all of them see
        // the same debug drawing before the next frame starts empty.
        engine.debugDraw().clear();
        engine.endFrame();
        // Tested after endFrame, so the last frame also goes through all its steps.
        if (screenshotNow || engine.quitRequested())
            break;
        if (options.seconds > 0 && secondsSince(start) >= options.seconds)
            break;

        paceTo(frameStart, engine.time().targetFrameRate());
    }
    return status;
}

} // namespace tapstop::frontend
