/*
 * Checks how the pause interface freezes and resumes a run, swaps its dialog with the options
 * panel, and reacts to lost focus and the back key. Most tests load a small scene whose animators
 * have no tracks, so only state names and clip lengths count, and advance it in steps of 0.1 s.
 * Pausing shows in several places at once: the engine's time scale, the controller's pause flag,
 * the sounds, the camera overlay and the pause button. A last test taps through the level
 * interface template instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/GameController.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioHandle.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/widgets/RectTransform.h"
#include "support/GameWorld.h"
#include "ui/PauseGUI.h"

namespace {

using nlohmann::json;
using tapstop::test::GameWorld;

// Frames of a tenth of a second of real time, so the swaps' waits end on known frames.
constexpr double kTenth = 0.1;

// A level's pause container with panels whose first clips differ from their show clips: the
// pause dialog's first clip lasts 0.4 s, the options panel's 0.6 s (its show clip only 0.2 s).
constexpr const char* kScene = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"},
        {"type": "Animator", "updateMode": "UnscaledTime",
         "states": [{"name": "MainCameraOverlay_Show", "clip": "Show"},
                    {"name": "MainCameraOverlay_Hide", "clip": "Hide"}],
         "clips": [{"name": "Show", "length": 0.2, "tracks": []},
                   {"name": "Hide", "length": 0.2, "tracks": []}]}]},
    {"name": "GameController", "components": [{"type": "GameController", "carOnLevel": []}]},
    {"name": "GUI", "components": [{"type": "Canvas"}], "children": [
        {"name": "PauseBtn", "components": [
            {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
             "sizeDelta": [80, 80]},
            {"type": "Image"},
            {"type": "Button", "onClick": [
                {"target": "/GUI/Pause_GUI", "component": "PauseGUI", "method": "ShowPauseDialog"}]}]},
        {"name": "Pause_GUI", "components": [
            {"type": "PauseGUI", "_pauseBtn": "/GUI/PauseBtn", "_gc": "/GameController"},
            {"type": "PauseShortcuts"}], "children": [
            {"name": "PauseDialog", "components": [{"type": "Animator", "updateMode": "UnscaledTime",
                "states": [{"name": "pauseDialog_Show", "clip": "Show"},
                           {"name": "pauseDialog_Close", "clip": "Close"}],
                "clips": [{"name": "Close", "length": 0.4, "tracks": []},
                          {"name": "Show", "length": 0.3, "tracks": []}]}]},
            {"name": "Options", "components": [{"type": "Animator", "updateMode": "UnscaledTime",
                "states": [{"name": "pauseDialog_Show", "clip": "In"},
                           {"name": "pauseDialog_Close", "clip": "Out"}],
                "clips": [{"name": "Out", "length": 0.6, "tracks": []},
                          {"name": "In", "length": 0.2, "tracks": []}]}]}]}]}]})";

// The members are public because the lambdas in the focus cases reach them through a PauseGUITest
// reference, which protected access would not allow even inside a TEST_F body.
class PauseGUITest : public ::testing::Test {
public:
    // The clips are registered before the scene loads, and at 30 and 60 s they outlast the tests,
    // so a sound that is not playing was stopped or paused rather than finished.
    void SetUp() override {
        world.engine->assets().addClip("siren", 30.0);
        world.engine->assets().addClip("music", 60.0);
        world.load(kScene);
        world.step(1, kTenth);
    }
    void tenths(int n) { world.step(n, kTenth); }
    // Looked up on each call, since some tests load a scene again and a kept reference would still
    // mean the earlier object.
    PauseGUI& pause() { return *world.path("GUI/Pause_GUI")->getComponent<PauseGUI>(); }
    GameController& gc() { return *world.find("GameController")->getComponent<GameController>(); }
    // Gives the name of the animator's current state, which changes as soon as a clip is started
    // and says nothing about whether it has ended.
    std::string state(const std::string& path) {
        return world.path(path)->getComponent<platform::Animator>()->currentState();
    }
    std::string dialog() { return state("GUI/Pause_GUI/PauseDialog"); }
    std::string options() { return state("GUI/Pause_GUI/Options"); }
    std::string overlay() { return state("Main Camera"); }
    bool pauseButtonShown() { return world.path("GUI/PauseBtn")->activeSelf(); }
    float timeScale() { return world.engine->time().timeScale(); }
    // One frame without focus and one with it again, 0.2 s in all, so callers see the state after
    // the player has returned.
    void loseFocus() {
        world.engine->setFocused(false);
        world.step(1, kTenth);
        world.engine->setFocused(true);
        world.step(1, kTenth);
    }
    // The key press is handled in the frame that follows it, so the result can be read on return.
    void back() {
        world.engine->input().pressBack();
        world.step(1, kTenth);
    }

    // Declared before the world so that it is already capturing when the world is built and still
    // there when it is torn down.
    platform::LogCapture log; // the game controller misses its interface here, and says so
    GameWorld world;
};

TEST_F(PauseGUITest, PausingFreezesGameTimeVehiclesAndSoundEffectsButNotMusic) {
    platform::SoundManager& sound = world.engine->sound();
    const int music =
        sound.playMusic(world.engine->assets().clip("music"), 1.0f, true, false, 0, 0);
    const int siren = sound.playSound(world.engine->assets().clip("siren"), 1.0f, true);
    // The same clip as the looping siren, so the different outcome below comes from playing it as
    // a UI sound and not from the clip.
    const int click = sound.playUISound(world.engine->assets().clip("siren"));
    // Game time must be above zero first, or an unchanged value after pausing would prove nothing.
    tenths(2);
    const float playedBefore = gc().gameTime;
    ASSERT_GT(playedBefore, 0.0f);

    pause().ShowPauseDialog();
    // Half a second of real time passes, yet the game time must equal the value read before the
    // pause.
    tenths(5);
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_TRUE(gc().pause); // the vehicles skip their physics work while it is set
    EXPECT_FLOAT_EQ(gc().gameTime, playedBefore);
    EXPECT_TRUE(sound.getAudio(siren)->isPaused());
    EXPECT_TRUE(sound.getAudio(music)->isPlaying());
    EXPECT_TRUE(sound.getAudio(click)->isPlaying());
    EXPECT_EQ(dialog(), "pauseDialog_Show");
    EXPECT_EQ(overlay(), "MainCameraOverlay_Show");
    EXPECT_FALSE(pauseButtonShown());

    pause().ClosePauseDialog();
    // Two frames are enough for the game time to move past the value it was held at.
    tenths(2);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(gc().pause);
    EXPECT_GT(gc().gameTime, playedBefore);
    EXPECT_TRUE(sound.getAudio(siren)->isPlaying());
    EXPECT_EQ(dialog(), "pauseDialog_Close");
    EXPECT_EQ(overlay(), "MainCameraOverlay_Hide");
    EXPECT_TRUE(pauseButtonShown());
}

TEST_F(PauseGUITest, PanelSwapsWaitTheClosingPanelsFirstClipInRealTime) {
    pause().ShowPauseDialog();
    tenths(3);

    pause().ShowOptionsDialog();
    EXPECT_EQ(dialog(), "pauseDialog_Close");
    // At 0.3 s, the length of the pause dialog's show clip, the options panel must not have
    // started yet.
    tenths(3);
    EXPECT_NE(options(), "pauseDialog_Show");
    tenths(1); // 0.4 s: the pause dialog's first clip
    EXPECT_EQ(options(), "pauseDialog_Show");

    pause().CloseOptionsDialog();
    EXPECT_EQ(options(), "pauseDialog_Close");
    tenths(5); // longer than the options panel's show clip, shorter than its first clip
    EXPECT_EQ(dialog(), "pauseDialog_Close");
    // The sixth tenth completes the 0.6 s of the options panel's first clip.
    tenths(1);
    EXPECT_EQ(dialog(), "pauseDialog_Show");

    // The game stayed frozen through both swaps.
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_TRUE(gc().pause);
}

// One situation in which focus is lost: before() brings it about, and opens tells whether the
// pause dialog should come up.
struct FocusCase {
    const char* name;
    std::function<void(PauseGUITest&)> before;
    bool opens;
};

TEST_F(PauseGUITest, LosingFocusDuringARunOpensThePauseDialogAndNothingResumesByItself) {
    const FocusCase cases[] = {
        {"during a run", [](PauseGUITest&) {}, true},
        {"after game over", [](PauseGUITest& t) { t.gc().gameOver(); }, false},
        {"while a help dialog froze the run",
         [](PauseGUITest& t) { t.world.engine->time().setTimeScale(0.0f); }, false},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A newly loaded scene gives the case a controller and panels that the previous case has
        // not touched.
        world.load(kScene);
        world.step(1, kTenth);
        c.before(*this);
        loseFocus();
        // Comparing with c.opens checks both directions, so a dialog that opens after game over
        // fails as well.
        EXPECT_EQ(dialog() == "pauseDialog_Show", c.opens);
        // In the frozen help dialog case the time scale is zero but the pause flag must stay
        // false: the two are separate.
        EXPECT_EQ(gc().pause, c.opens);
        if (c.opens) {
            // A full second after focus came back, the run must still be frozen.
            tenths(10);
            EXPECT_EQ(timeScale(), 0.0f);
            EXPECT_FALSE(pauseButtonShown());
        }
    }
}

TEST_F(PauseGUITest, LosingFocusWhilePausedLeavesTheOpenDialogAlone) {
    pause().ShowPauseDialog();
    // Three tenths is the whole show clip, so its normalized time has settled and the two frames
    // in loseFocus() should not change it.
    tenths(3);
    const float shown = world.path("GUI/Pause_GUI/PauseDialog")
                            ->getComponent<platform::Animator>()
                            ->normalizedTime();
    loseFocus();
    EXPECT_EQ(dialog(), "pauseDialog_Show");
    // Played again, its clip would have started over.
    EXPECT_EQ(world.path("GUI/Pause_GUI/PauseDialog")
                  ->getComponent<platform::Animator>()
                  ->normalizedTime(),
              shown);
}

// One key, three results: it pauses a running game, returns from the options panel to the pause
// dialog, and resumes from there. After game over it must not pause.
TEST_F(PauseGUITest, BackKeyPausesGoesBackFromOptionsAndResumes) {
    back();
    EXPECT_EQ(dialog(), "pauseDialog_Show");
    EXPECT_TRUE(gc().pause);

    pause().ShowOptionsDialog();
    // The options panel has to be showing before the next press, and it starts only once the pause
    // dialog's 0.4 s have passed.
    tenths(4);
    ASSERT_EQ(options(), "pauseDialog_Show");
    back();
    EXPECT_EQ(options(), "pauseDialog_Close");
    // With the frame inside back() this makes 0.7 s, past the 0.6 s swap.
    tenths(6);
    EXPECT_EQ(dialog(), "pauseDialog_Show");
    EXPECT_TRUE(gc().pause);

    back();
    EXPECT_EQ(dialog(), "pauseDialog_Close");
    EXPECT_FALSE(gc().pause);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_TRUE(pauseButtonShown());

    gc().gameOver();
    back();
    EXPECT_FALSE(gc().pause);
}

TEST_F(PauseGUITest, ReportsWhatItCouldNotBind) {
    // Drops what SetUp's own load logged, so the message found below comes from the altered scene.
    log.clear();
    json scene = json::parse(kScene);
    // objects[2] is GUI, its children[1] is Pause_GUI, and children[1] of that is Options.
    // Reordering kScene would make these indices remove something else.
    scene["objects"][2]["children"][1]["children"].erase(1); // no options panel
    scene["objects"][2]["children"][1]["components"][0].erase("_gc");
    world.loadJson(scene);
    // Both missing pieces are reported in a single message, in this order.
    EXPECT_TRUE(
        log.contains(platform::LogLevel::Error,
                     "PauseGUI on 'Pause_GUI' lacks an Animator on the child \"Options\", _gc"));
    // What it has still works.
    pause().ShowPauseDialog();
    pause().ShowOptionsDialog();
    // Runs past the 0.4 s wait, to the point where the absent options panel would have been shown.
    world.step(5, kTenth);
    EXPECT_EQ(dialog(), "pauseDialog_Close");
    EXPECT_FALSE(pauseButtonShown());
}

// The level interface as the levels place it: its buttons reach the pause dialog and back.
TEST(PauseGUITemplateTest, LevelInterfacePausesAndResumesWithItsButtons) {
    platform::LogCapture log;
    GameWorld world;
    world.load(R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"},
            {"type": "Animator", "updateMode": "UnscaledTime",
             "states": [{"name": "MainCameraOverlay_Show", "clip": "Show"},
                        {"name": "MainCameraOverlay_Hide", "clip": "Hide"}],
             "clips": [{"name": "Show", "length": 0.2, "tracks": []},
                       {"name": "Hide", "length": 0.2, "tracks": []}]}]},
        {"name": "GameController", "components": [{"type": "GameController", "carOnLevel": []},
            {"type": "GUIController"}]},
        {"template": "LevelGUI"}]})");
    world.step(1, kTenth);
    // Presses and releases a finger at the centre of the object's rect, with a frame after each so
    // that the button sees both. The assertion returns from this lambda only, so the test itself
    // goes on after a wrong path.
    auto tap = [&](const std::string& path) {
        platform::Object* o = world.path(path);
        ASSERT_NE(o, nullptr) << path;
        const glm::vec2 at = o->getComponent<platform::RectTransform>()->rect().center();
        world.engine->input().pressFinger(0, at);
        world.step(1, kTenth);
        world.engine->input().releaseFinger(0, at);
        world.step(1, kTenth);
    };
    GameController& gc = *world.find("GameController")->getComponent<GameController>();

    tap("GUI/PauseBtn");
    EXPECT_TRUE(gc.pause);
    EXPECT_EQ(world.engine->time().timeScale(), 0.0f);
    world.step(5, kTenth); // the dialog grows to full size
    // This goes through the button's own click binding, so it also checks that the template
    // connects ResumeBtn to the pause interface.
    tap("GUI/Pause_GUI/PauseDialog/ResumeBtn");
    EXPECT_FALSE(gc.pause);
    EXPECT_EQ(world.engine->time().timeScale(), 1.0f);
    EXPECT_TRUE(world.path("GUI/PauseBtn")->activeSelf());
}

} // namespace
