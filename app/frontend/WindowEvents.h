#pragma once

#include <map>

#include <SDL.h>

namespace platform {
class Engine;
}

namespace tapstop::frontend {

// Turns SDL events into what the engine hears: fingers (touch and the left mouse button as
// finger 0) in drawable pixels with the origin at the bottom left, the back key, focus, and
// the window's own requests (close, fullscreen toggle). F3 toggles the debug overlay. Losing
// focus cancels the touches in progress.
class WindowEvents {
public:
    struct Sizes {
        int windowWidth = 1;
        int windowHeight = 1;
        int drawableWidth = 1;
        int drawableHeight = 1;
    };

    explicit WindowEvents(platform::Engine& engine) : engine_(engine) {}

    void handle(const SDL_Event& event, const Sizes& sizes);
    bool quitRequested() const { return quit_; }
    // True once per F11 press; the window then switches fullscreen.
    bool takeFullscreenToggle();
    // Once a frame, after handling its events: starts SDL's text input while a text field of
    // the engine has focus (on a phone that raises the on-screen keyboard) and stops it after.
    void syncTextInput();

private:
    int fingerFor(SDL_FingerID id, bool create);
    void updateFocus();
    void cancelAll();

    platform::Engine& engine_;
    std::map<SDL_FingerID, int> fingers_;
    bool mouseDown_ = false;
    bool quit_ = false;
    bool toggleFullscreen_ = false;
    bool hasFocus_ = true;
    bool minimised_ = false;
    bool textInputOn_ = true; // SDL starts with it on; the first sync settles it
    bool textInputSynced_ = false;
};

} // namespace tapstop::frontend
