/*
 * Feeds hand-made SDL events to WindowEvents and checks what the engine's input, focus and debug
 * overlay make of them. Touches and the back key are read after a world step, which turns the
 * events sent so far into one frame of input, while focus, quit, fullscreen and overlay changes
 * are read at once. Positions pass from SDL's top-left origin to pixels from the bottom left, on a
 * window with two pixels to a point.
 */
#include <gtest/gtest.h>

#include "frontend/WindowEvents.h"
#include "platform/input/Input.h"
#include "platform/render/DebugDraw.h"
#include "support/TestWorld.h"

namespace tapstop::frontend {
namespace {

using platform::TouchPhase;

class WindowEventsTest : public ::testing::Test {
protected:
    void send(const SDL_Event& e) { events.handle(e, sizes); }
    // SDL gives touch positions as fractions of the window from 0 to 1, unlike the mouse, which
    // comes in window points.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event mouse(Uint32 type, int x, int y) {
        // Zeroed, so fields a test does not set, such as the mouse's device id, hold no chance
        // values.
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    static SDL_Event key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        return e;
    }
    static SDL_Event window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    // Runs one frame and returns its single touch. Read the result before the next step, which
    // moves the input on.
    const platform::Touch& onlyTouch() {
        world.step();
        EXPECT_EQ(world.engine->input().touchCount(), 1);
        return world.engine->input().touch(0);
    }

    test::TestWorld world;
    WindowEvents events{*world.engine};
    // A window of 400 x 300 points on a screen twice as dense.
    WindowEvents::Sizes sizes{400, 300, 800, 600};
};

TEST_F(WindowEventsTest, TouchesBecomeFingersInPixelsFromTheBottomLeft) {
    send(finger(SDL_FINGERDOWN, 7777, 0.25f, 0.25f));
    const platform::Touch& began = onlyTouch();
    EXPECT_EQ(began.phase, TouchPhase::Began);
    // 0.25 * 800 = 200 across, and (1 - 0.25) * 600 = 450 up, as y is flipped.
    EXPECT_EQ(began.position, glm::vec2(200, 450));
    // Id 0 belongs to the mouse, so a real finger must not get it.
    EXPECT_NE(began.fingerId, 0);
    // Copied out, because the reference looks into input state that later steps change.
    const int id = began.fingerId;

    send(finger(SDL_FINGERMOTION, 7777, 0.5f, 1.0f));
    const platform::Touch& moved = onlyTouch();
    EXPECT_EQ(moved.phase, TouchPhase::Moved);
    EXPECT_EQ(moved.fingerId, id);
    EXPECT_EQ(moved.position, glm::vec2(400, 0));

    send(finger(SDL_FINGERUP, 7777, 0.5f, 1.0f));
    // An ended touch is still listed for one frame, then it is gone.
    EXPECT_EQ(onlyTouch().phase, TouchPhase::Ended);
    world.step();
    EXPECT_EQ(world.engine->input().touchCount(), 0);
}

TEST_F(WindowEventsTest, TwoFingersGetTheirOwnIds) {
    // SDL ids are 64 bits wide. Cut to 32 bits this one would become 0, the mouse's id, so ids
    // have to be mapped and not cast.
    send(finger(SDL_FINGERDOWN, 1LL << 40, 0.1f, 0.1f));
    send(finger(SDL_FINGERDOWN, 5, 0.9f, 0.9f));
    world.step();
    ASSERT_EQ(world.engine->input().touchCount(), 2);
    EXPECT_NE(world.engine->input().touch(0).fingerId, world.engine->input().touch(1).fingerId);
}

TEST_F(WindowEventsTest, TheLeftMouseButtonIsFingerZero) {
    send(mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
    const platform::Touch& began = onlyTouch();
    EXPECT_EQ(began.fingerId, 0);
    EXPECT_EQ(began.phase, TouchPhase::Began);
    // The middle of the window point is taken: 100.5 * 2 = 201 across and 600 - 50.5 * 2 = 499 up.
    EXPECT_EQ(began.position, glm::vec2(201, 499));

    send(mouse(SDL_MOUSEMOTION, 150, 50));
    const platform::Touch& moved = onlyTouch();
    EXPECT_EQ(moved.phase, TouchPhase::Moved);
    EXPECT_EQ(moved.position.x, 301);

    send(mouse(SDL_MOUSEBUTTONUP, 150, 60));
    EXPECT_EQ(onlyTouch().phase, TouchPhase::Ended);
    // Moving with the button up is no touch.
    send(mouse(SDL_MOUSEMOTION, 10, 10));
    world.step(2);
    EXPECT_EQ(world.engine->input().touchCount(), 0);
}

TEST_F(WindowEventsTest, MouseEventsMadeUpFromTouchesAreIgnored) {
    SDL_Event e = mouse(SDL_MOUSEBUTTONDOWN, 100, 50);
    // SDL can also report a touch as a mouse event with this device id. Accepting it would count
    // the same touch twice.
    e.button.which = SDL_TOUCH_MOUSEID;
    send(e);
    world.step();
    EXPECT_EQ(world.engine->input().touchCount(), 0);
}

TEST_F(WindowEventsTest, EscapeAndBackPressBackForOneFrame) {
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        send(key(k));
        // The first step shows the press and the second clears it, with no key-up sent. That also
        // leaves a clean start for the next key.
        world.step();
        EXPECT_TRUE(world.engine->input().backPressed());
        world.step();
        EXPECT_FALSE(world.engine->input().backPressed());
    }
}

TEST_F(WindowEventsTest, FocusLossAndMinimisingUnfocusTheEngine) {
    send(window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(world.engine->focused());
    send(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(world.engine->focused());
    send(window(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_FALSE(world.engine->focused());
    send(window(SDL_WINDOWEVENT_RESTORED));
    EXPECT_TRUE(world.engine->focused());
}

TEST_F(WindowEventsTest, LosingFocusCancelsTheTouchesInProgress) {
    send(mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
    send(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    world.step();
    // Both touches have begun in the frame before, so the loss has something to cancel. They stay
    // listed as cancelled for the next frame.
    send(window(SDL_WINDOWEVENT_FOCUS_LOST));
    world.step();
    ASSERT_EQ(world.engine->input().touchCount(), 2);
    for (const platform::Touch& t : world.engine->input().touches())
        EXPECT_EQ(t.phase, TouchPhase::Cancelled);
    // The button-up that comes late is no new touch.
    send(mouse(SDL_MOUSEBUTTONUP, 100, 50));
    world.step();
    EXPECT_EQ(world.engine->input().touchCount(), 0);
}

TEST_F(WindowEventsTest, WindowRequestsAndTheOverlayKey) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(events.quitRequested());
    send(quit);
    EXPECT_TRUE(events.quitRequested());

    send(key(SDLK_F11));
    // Reading the request also clears it, so one key press toggles fullscreen once.
    EXPECT_TRUE(events.takeFullscreenToggle());
    EXPECT_FALSE(events.takeFullscreenToggle());

    const platform::DebugDraw& debug = world.engine->debugDraw();
    EXPECT_FALSE(debug.overlayEnabled());
    send(key(SDLK_F3));
    EXPECT_TRUE(debug.overlayEnabled());
    send(key(SDLK_F3));
    EXPECT_FALSE(debug.overlayEnabled());
}

} // namespace
} // namespace tapstop::frontend
