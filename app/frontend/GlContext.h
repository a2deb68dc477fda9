#pragma once

#include <memory>
#include <string>

#include <SDL.h>

#include "frontend/SdlVideo.h"

namespace tapstop::frontend {

struct GlContextSettings {
    std::string title = "Tapstop";
    int width = 1280;
    int height = 720;
    bool hidden = false;
    bool resizable = true;
    bool fullscreen = false;
};

// An SDL window with a current GLES 3.0 context. Holds SDL's video while it lives.
class GlContext {
public:
    // Opens the window; returns nullptr and sets `error` when no display or no GLES 3 context can
    // be had.
    static std::unique_ptr<GlContext> create(const GlContextSettings& settings, std::string& error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    SDL_Window* window() const { return window_; }
    // Size in pixels of the drawable area (may differ from the window size on dense screens).
    void drawableSize(int& width, int& height) const;
    void swap();
    void setFullscreen(bool fullscreen);
    bool fullscreen() const;

private:
    GlContext() = default;
    // Declared first, so the video stops after the window and context are gone.
    std::unique_ptr<SdlVideo> video_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

} // namespace tapstop::frontend
