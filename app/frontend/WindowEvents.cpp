/*
 * Translates the SDL event queue into calls on the engine's input, focus and debug overlay. The
 * owner passes each event to handle, which acts on the engine at once, except for closing and the
 * fullscreen key: those are kept as flags for the frame loop to collect. Finger numbers, the mouse
 * button and the focus state persist between events, so that a move or release is matched to its
 * press. After the queue is empty, syncTextInput brings SDL's text input in line with what the
 * engine wants.
 */
#include "frontend/WindowEvents.h"

#include <glm/vec2.hpp>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/DebugDraw.h"

namespace tapstop::frontend {

namespace {
// SDL gives touches as fractions of the window from the top left, so y is flipped. On a 1920 by
// 1080 drawable, (0.25, 0.25) becomes (480, 810).
glm::vec2 touchPixel(float nx, float ny, const WindowEvents::Sizes& s) {
    return {nx * static_cast<float>(s.drawableWidth),
            (1.0f - ny) * static_cast<float>(s.drawableHeight)};
}

// Scales window units to drawable pixels, aiming at the middle of the unit with the added half.
// For an 800 by 600 window with a 1600 by 1200 drawable, (10, 0) becomes (21, 1199). The lower
// bound of 1 avoids dividing by zero when a window size is 0.
glm::vec2 mousePixel(int x, int y, const WindowEvents::Sizes& s) {
    const float kx =
        static_cast<float>(s.drawableWidth) / static_cast<float>(std::max(1, s.windowWidth));
    const float ky =
        static_cast<float>(s.drawableHeight) / static_cast<float>(std::max(1, s.windowHeight));
    return {(static_cast<float>(x) + 0.5f) * kx,
            static_cast<float>(s.drawableHeight) - (static_cast<float>(y) + 0.5f) * ky};
}
} // namespace

// Only a press creates an entry. A motion or release of an unknown finger gets -1 and is dropped
// by handle, which covers touches already cancelled.
int WindowEvents::fingerFor(SDL_FingerID id, bool create) {
    if (auto it = fingers_.find(id); it != fingers_.end())
        return it->second;
    if (!create)
        return -1;
    // Small ids from 1 up; 0 belongs to the mouse.
    int next = 1;
    // The map is ordered by SDL's id, not by our number, so a raised `next` may equal one already
    // passed; the scan repeats until a pass finds no clash. With numbers stored as 2, 1 the first
    // pass reaches 2, the second 3, and the third confirms 3.
    for (bool taken = true; taken;) {
        taken = false;
        for (const auto& [sdl, mine] : fingers_)
            if (mine == next) {
                taken = true;
                ++next;
            }
    }
    fingers_[id] = next;
    return next;
}

// Reading clears the flag, so two presses within one frame count as a single toggle.
bool WindowEvents::takeFullscreenToggle() {
    const bool t = toggleFullscreen_;
    toggleFullscreen_ = false;
    return t;
}

void WindowEvents::cancelAll() {
    // Their button-up or finger-up may never reach this window now.
    platform::Input& input = engine_.input();
    if (mouseDown_)
        input.cancelFinger(0);
    mouseDown_ = false;
    for (const auto& [sdl, id] : fingers_)
        input.cancelFinger(id);
    // With the map empty and mouseDown_ false, a late move or release of a cancelled touch is
    // ignored instead of reaching the engine twice.
    fingers_.clear();
}

void WindowEvents::syncTextInput() {
    const bool wanted = engine_.input().textInputWanted();
    // The first call gets through whatever textInputOn_ starts as; after that SDL is called only
    // on a change.
    if (textInputSynced_ && wanted == textInputOn_)
        return;
    textInputSynced_ = true;
    textInputOn_ = wanted;
    if (wanted)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// Focus and minimising arrive as separate events, so both flags are kept and the engine is focused
// only when both allow it.
void WindowEvents::updateFocus() {
    engine_.setFocused(hasFocus_ && !minimised_);
}

void WindowEvents::handle(const SDL_Event& e, const Sizes& sizes) {
    platform::Input& input = engine_.input();
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_FINGERDOWN:
        input.pressFinger(fingerFor(e.tfinger.fingerId, true),
                          touchPixel(e.tfinger.x, e.tfinger.y, sizes));
        break;
    case SDL_FINGERMOTION:
        if (const int id = fingerFor(e.tfinger.fingerId, false); id >= 0)
            input.moveFinger(id, touchPixel(e.tfinger.x, e.tfinger.y, sizes));
        break;
    case SDL_FINGERUP:
        if (const int id = fingerFor(e.tfinger.fingerId, false); id >= 0) {
            input.releaseFinger(id, touchPixel(e.tfinger.x, e.tfinger.y, sizes));
            fingers_.erase(e.tfinger.fingerId);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Mouse events SDL makes up from touches are already fingers.
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown_ = true;
            input.pressFinger(0, mousePixel(e.button.x, e.button.y, sizes));
        }
        break;
    case SDL_MOUSEMOTION:
        if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
            input.moveFinger(0, mousePixel(e.motion.x, e.motion.y, sizes));
        break;
    case SDL_MOUSEBUTTONUP:
        if (mouseDown_ && e.button.button == SDL_BUTTON_LEFT &&
            e.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown_ = false;
            input.releaseFinger(0, mousePixel(e.button.x, e.button.y, sizes));
        }
        break;
    case SDL_TEXTINPUT:
        input.typeText(e.text.text);
        break;
    case SDL_KEYDOWN:
        // Held, Backspace goes on deleting, as on any keyboard.
        if (e.key.keysym.sym == SDLK_BACKSPACE && input.textInputWanted())
            input.pressBackspace();
        // Everything below acts once per press; otherwise holding F11 or F3 would flip its setting
        // with every key repeat.
        if (e.key.repeat)
            break;
        if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
            input.textInputWanted())
            input.pressEnter();
        else if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
            input.pressBack();
        else if (e.key.keysym.sym == SDLK_F11)
            toggleFullscreen_ = true;
        else if (e.key.keysym.sym == SDLK_F3)
            engine_.debugDraw().setOverlayEnabled(!engine_.debugDraw().overlayEnabled());
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            hasFocus_ = false;
            cancelAll();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            hasFocus_ = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            minimised_ = false;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
        default:
            break;
        }
        // Runs after every window event, resizes and moves included, so setFocused is often called
        // with an unchanged value.
        updateFocus();
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        minimised_ = true;
        updateFocus();
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        minimised_ = false;
        updateFocus();
        break;
    case SDL_APP_TERMINATING:
        quit_ = true;
        break;
    default:
        break;
    }
}

} // namespace tapstop::frontend
