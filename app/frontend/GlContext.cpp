/*
 * Opens an SDL window with a GLES context and frees them in reverse order. create() fills the
 * object step by step, video, window, then context, and a failure at one of these steps returns
 * nullptr while the destructor clears what was already made. The remaining methods pass straight
 * through to SDL on that window, so they rely on create() having succeeded.
 */
#include "frontend/GlContext.h"

#include "frontend/Gl.h"

namespace tapstop::frontend {

std::unique_ptr<GlContext> GlContext::create(const GlContextSettings& settings,
                                             std::string& error) {
    std::unique_ptr<SdlVideo> video = SdlVideo::start(error);
    if (!video)
        return nullptr;
    std::unique_ptr<GlContext> gl(new GlContext());
    gl->video_ = std::move(video);
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (settings.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    gl->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (!gl->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    gl->context_ = SDL_GL_CreateContext(gl->window_);
    if (!gl->context_) {
        error = std::string("cannot create a GLES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(gl->window_, gl->context_);
    // Wait for the display's refresh where the driver allows it; without, frames just run free.
    SDL_GL_SetSwapInterval(1);
    return gl;
}

// Runs on half-built objects too, hence the checks. The context is deleted while its window still
// exists.
GlContext::~GlContext() {
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
}

void GlContext::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void GlContext::swap() {
    SDL_GL_SwapWindow(window_);
}

void GlContext::setFullscreen(bool fullscreen) {
    SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool GlContext::fullscreen() const {
    // The desktop flag contains the plain fullscreen bit, so either kind of fullscreen counts.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

} // namespace tapstop::frontend
