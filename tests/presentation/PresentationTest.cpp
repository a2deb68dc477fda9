/*
 * Tests small presentation behaviours in scenes built from JSON: a text revealed by character, a
 * camera move played after a delay, a saturation value handed to the camera's effect, and a frame
 * rate display. The tests advance the stepped clock frame by frame and compare the visible result,
 * such as a label's text or an animator's state. Changing the time scale separates game time from
 * real time. The saturation test also calls postRender() itself, because TestWorld::step() runs
 * only the engine's frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/PostEffect.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/TextMesh.h"
#include "presentation/FPS.h"
#include "presentation/PlayAnim.h"
#include "presentation/PostProcess.h"
#include "presentation/TextAnim.h"
#include "support/GameWorld.h"

namespace {

using nlohmann::json;
using tapstop::test::GameWorld;

// Frames of a quarter second, so that countdowns end on exact frames.
constexpr double kQuarter = 0.25;

std::string signText(GameWorld& w) {
    // Looks the object up at each call and returns a copy of the text, so a result does not change
    // with later frames.
    return w.find("Sign")->getComponent<platform::TextMesh>()->text;
}

void loadSign(GameWorld& w, const std::string& text, float perCharacter, float startAfter) {
    w.loadJson({{"objects",
                 {{{"name", "Sign"},
                   {"components",
                    {{{"type", "TextMesh"}, {"text", text}},
                     {{"type", "TextAnim"},
                      {"timePerCharacter", perCharacter},
                      {"startAfter", startAfter}}}}}}}});
}

TEST(TextAnimTest, RevealsOneCharacterAtATimeAfterTheDelay) {
    struct Case {
        const char* name;
        std::string text;
        float perCharacter;
        float startAfter;
        // The text after each frame of a quarter second.
        std::vector<std::string> frames;
    };
    // Frame n ends at n x 0.25 s. With a delay of 0.5 s the first letter comes in frame 4 and the
    // next two frames later, so the delay is not repeated. With 0.5 s per character the letters
    // come in frames 4 and 8: three frames take the count through 0.25 and 0 to -0.25, and the
    // fourth reveals.
    const Case cases[] = {
        // timeFlag starts at 0, which is not below 0: one frame counts down, the next reveals.
        {"no time per character", "abc", 0.0f, 0.0f, {"", "a", "a", "ab", "ab", "abc", "abc"}},
        {"a delay first", "ab", 0.0f, 0.5f, {"", "", "", "a", "a", "ab"}},
        {"half a second each", "ab", 0.5f, 0.0f, {"", "", "", "a", "a", "a", "a", "ab"}},
        {"characters of two bytes",
         "\xC3\xA9t\xC3\xA9",
         0.0f,
         0.0f,
         {"", "\xC3\xA9", "\xC3\xA9", "\xC3\xA9t", "\xC3\xA9t", "\xC3\xA9t\xC3\xA9"}},
        {"an empty text", "", 0.0f, 0.0f, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld world;
        loadSign(world, c.text, c.perCharacter, c.startAfter);
        // Checked before any step, so the full text is not visible even for one frame.
        EXPECT_EQ(signText(world), "") << "emptied at creation";
        for (const std::string& expected : c.frames) {
            world.step(1, kQuarter);
            EXPECT_EQ(signText(world), expected);
        }
    }
}

TEST(TextAnimTest, StandsStillAtTimeScaleZeroAndNeverRestarts) {
    GameWorld world;
    loadSign(world, "go", 0.0f, 0.5f);
    world.engine->time().setTimeScale(0.0f);
    // 2.5 s of real time, well past the 0.5 s delay, yet no game time passes.
    world.step(10, kQuarter);
    EXPECT_EQ(signText(world), "");
    world.engine->time().setTimeScale(1.0f);
    // Ten frames suffice: after the 0.5 s delay "g" comes in frame 4 and "o" in frame 6.
    world.step(10, kQuarter);
    EXPECT_EQ(signText(world), "go");
    platform::Object* sign = world.find("Sign");
    sign->setActive(false);
    sign->setActive(true);
    world.step(10, kQuarter);
    EXPECT_EQ(signText(world), "go");
}

// A main camera with an animator that knows "help_popup" and a second state.
void loadCamera(GameWorld& w, json extra) {
    json scene = json::parse(R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [
            {"type": "Camera"},
            {"type": "PostEffect", "floats": {"_Saturation": 1}},
            {"type": "PostProcess"},
            {"type": "Animator", "updateMode": "UnscaledTime",
             "states": [{"name": "help_popup", "clip": "Move"}, {"name": "Other", "clip": "Move"}],
             "clips": [{"name": "Move", "length": 0.5, "tracks": []}]}
        ]}
    ]})");
    // The extra object goes after the camera in the scene's list. It was taken by value, so it can
    // be moved in.
    scene["objects"].push_back(std::move(extra));
    w.loadJson(scene);
}

platform::Animator& cameraAnimator(GameWorld& w) {
    return *w.find("Main Camera")->getComponent<platform::Animator>();
}

TEST(PlayAnimTest, PlaysTheHelpMoveOnceWhenTheDelayIsOver) {
    for (float startAfter : {0.0f, 0.5f}) {
        SCOPED_TRACE(startAfter);
        GameWorld world;
        loadCamera(world, {{"name", "Help"},
                           {"components", {{{"type", "PlayAnim"}, {"startAfter", startAfter}}}}});
        // After 0.25 s the delay of 0 is over and the move plays, while with 0.5 s no state has
        // been entered and the name is empty.
        world.step(1, kQuarter);
        EXPECT_EQ(cameraAnimator(world).currentState(), startAfter > 0 ? "" : "help_popup");
        world.step(2, kQuarter);
        EXPECT_EQ(cameraAnimator(world).currentState(), "help_popup");
        // Switching to another state makes a second start visible: were the move played again
        // within the next 2 s, the state would go back to "help_popup".
        cameraAnimator(world).play("Other");
        world.step(8, kQuarter);
        EXPECT_EQ(cameraAnimator(world).currentState(), "Other") << "played once only";
    }
}

TEST(SaturationTest, TheActiveObjectsSaturationReachesTheCamerasPassAfterRendering) {
    GameWorld world;
    loadCamera(world, {{"name", "GameOverDialog"},
                       {"active", false},
                       {"components", {{{"type", "NewBehaviourScript"}, {"seturation", 0.25}}}}});
    auto& effect = *world.find("Main Camera")->getComponent<platform::PostEffect>();
    // One whole frame as a window would run it: first the update, then the work that follows
    // rendering.
    auto frameWithRender = [&] {
        world.step();
        world.engine->postRender();
    };
    // The dialog is still inactive, so its 0.25 must not reach the effect, which keeps the 1 from
    // its own data.
    frameWithRender();
    EXPECT_FLOAT_EQ(effect.saturation(), 1.0f);
    world.path("GameOverDialog")->setActive(true);
    world.step();
    EXPECT_FLOAT_EQ(effect.saturation(), 1.0f) << "handed over only after the frame is rendered";
    world.engine->postRender();
    EXPECT_FLOAT_EQ(effect.saturation(), 0.25f);
}

TEST(FPSTest, TheFirstFrameReadsTenTimesTheRateThenItConvergesInRealTime) {
    GameWorld world;
    world.loadJson({{"objects",
                     {{{"name", "Rate"},
                       {"components", {{{"type", "Text"}, {"text", "-"}}, {{"type", "FPS"}}}}}}}});
    auto text = [&] { return world.find("Rate")->getComponent<platform::Text>()->text; };
    // With game time stopped, a reading can only come from real time.
    world.engine->time().setTimeScale(0.0f);
    world.step(1, 1.0 / 30.0);
    // 300 fits an averaged frame time that starts at 0 and moves a tenth of the way to each new
    // one: a tenth of 1/30 s is 1/300 s. The start fades by 0.9 a frame, so after 200 more nothing
    // of it shows in two decimals.
    EXPECT_EQ(text(), "FPS(2): 300.00");
    world.step(200, 1.0 / 30.0);
    EXPECT_EQ(text(), "FPS(2): 30.00");
}

} // namespace
