/*
 * Exercises an animator that plays named states, each tied to a clip of keyframe tracks, on a
 * dialog built from JSON. Some tests call update with a chosen time to land on an exact pose,
 * while others step the whole engine to see which clock drives the animation. Tracks reach objects
 * by a path below the animator's own object, where an empty path means that object itself. The
 * later tests cover what happens when data is wrong: missing targets and clips give warnings,
 * while malformed clip data stops the load with an error that points at the key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/WidgetWorld.h"

namespace {

using platform::Animator;
using platform::LogCapture;
using platform::LogLevel;
using tapstop::test::WidgetWorld;

// "Dialog" grows in while its panel slides up 100 from where it stood and fades in; its title
// switches on halfway; the 3D "Marker" rises by 2.
std::string dialogScene(const std::string& animatorFields = "") {
    // The extra fields are pasted in straight after the clips array, so a non-empty argument must
    // begin with a comma. Marker's position keys are deliberately awkward: the later time comes
    // first, and the key at 0 gives one value where the other gives three. Title starts inactive
    // so that its switch can be seen.
    return R"({"objects": [{"name": "Dialog", "components": [{"type": "Animator",
        "states": [{"name": "pauseDialog_Show", "clip": "Show"},
                   {"name": "pauseDialog_Close", "clip": "Hide"},
                   {"name": "Pulse", "clip": "Pulse"}],
        "clips": [
            {"name": "Show", "length": 0.5, "tracks": [
                {"path": "", "property": "scale", "keys": [[0, 0, 0, 0], [0.5, 1, 1, 1]]},
                {"path": "Panel", "property": "position",
                 "keys": [[0, 0, -100, 0], [0.5, 0, 0, 0]]},
                {"path": "Panel", "property": "opacity", "keys": [[0, 0], [0.5, 1]]},
                {"path": "Panel/Title", "property": "active", "keys": [[0, 0], [0.25, 1]]},
                {"path": "Marker", "property": "position", "keys": [[0.5, 0, 2, 0], [0, 0]]}]},
            {"name": "Hide", "length": 0.25, "tracks": [
                {"path": "", "property": "scale", "keys": [[0, 1], [0.25, 0]]}]},
            {"name": "Pulse", "length": 1, "loop": true, "tracks": [
                {"path": "Marker", "property": "scale", "keys": [[0, 1], [0.5, 2], [1, 1]]}]}]
        )" +
           animatorFields + R"(}],
      "children": [
        {"name": "Panel", "components": [{"type": "RectTransform", "anchoredPosition": [0, 50]}],
         "children": [{"name": "Title", "active": false}]},
        {"name": "Marker", "transform": {"position": [1, 0, 0]}}]}]})";
}

// What the dialog should look like once Show has run for t seconds. Scale, alpha and the two
// heights blend linearly between keys, while the title's state jumps when its key is reached.
struct Pose {
    float t;
    float scale;
    float panelY;
    float alpha;
    bool titleActive;
    float markerY;
};

TEST(AnimatorTest, AStatePlaysItsClipOnScalePositionOpacityAndActive) {
    WidgetWorld w;
    w.load(dialogScene());
    auto& animator = w.get<Animator>("Dialog");
    ASSERT_NE(w.path("Dialog/Panel")->getComponent<platform::CanvasGroup>(), nullptr)
        << "a faded object gets a group at creation";
    // Position keys are offsets from where an object rests. At 0.1 s, a fifth of the clip, Panel's
    // offset is -100 + 0.2 * 100 = -80, and its rest height of 50 makes that -30. The last row
    // runs far past the 0.5 s length and must hold the final pose.
    const Pose poses[] = {
        {0.0f, 0.0f, -50.0f, 0.0f, false, 0.0f}, {0.1f, 0.2f, -30.0f, 0.2f, false, 0.4f},
        {0.25f, 0.5f, 0.0f, 0.5f, true, 1.0f},   {0.4f, 0.8f, 30.0f, 0.8f, true, 1.6f},
        {0.5f, 1.0f, 50.0f, 1.0f, true, 2.0f},   {3.0f, 1.0f, 50.0f, 1.0f, true, 2.0f},
    };
    for (const auto& p : poses) {
        SCOPED_TRACE(p.t);
        // Playing the same state again starts it from time 0, so each row is independent of the
        // one before. The offsets must still be taken from the original rest position; if they
        // were taken from wherever the last row left Panel, the heights would drift.
        animator.play("pauseDialog_Show");
        EXPECT_EQ(animator.currentState(), "pauseDialog_Show");
        animator.update(p.t);
        EXPECT_NEAR(w.path("Dialog")->transform().localScale().y, p.scale, 1e-5f);
        EXPECT_NEAR(w.get<platform::RectTransform>("Dialog/Panel").anchoredPosition.y, p.panelY,
                    1e-4f);
        EXPECT_NEAR(w.get<platform::CanvasGroup>("Dialog/Panel").alpha, p.alpha, 1e-5f);
        EXPECT_EQ(w.path("Dialog/Panel/Title")->activeSelf(), p.titleActive);
        EXPECT_NEAR(w.path("Dialog/Marker")->transform().localPosition().y, p.markerY, 1e-5f);
        // The track's x offset is 0, so Marker keeps its own x of 1. A track that wrote absolute
        // positions would move it to 0.
        EXPECT_FLOAT_EQ(w.path("Dialog/Marker")->transform().localPosition().x, 1.0f);
        EXPECT_NEAR(animator.normalizedTime(), std::min(p.t / 0.5f, 1.0f), 1e-5f);
    }
}

// The order is that of the scene data, not alphabetical.
TEST(AnimatorTest, ListsItsClipsInOrderWithTheirLengths) {
    WidgetWorld w;
    w.load(dialogScene());
    const auto& clips = w.get<Animator>("Dialog").clips();
    std::vector<std::string> names;
    std::vector<float> lengths;
    for (const auto& c : clips) {
        names.push_back(c.name);
        lengths.push_back(c.length);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Show", "Hide", "Pulse"}));
    EXPECT_EQ(lengths, (std::vector<float>{0.5f, 0.25f, 1.0f}));
}

TEST(AnimatorTest, UnscaledTimeAdvancesWhileTheGameIsFrozenAndNormalDoesNot) {
    struct Case {
        const char* mode;
        float timeScale;
        float normalized; // after 0.1 s of real time
    };
    // Show lasts 0.5 s, so 0.1 s of real time is 0.2 of it. In Normal mode the time is first
    // multiplied by the scale: at 0.5 only 0.05 s counts, which gives 0.1. In UnscaledTime mode
    // the scale makes no difference.
    const Case cases[] = {{"Normal", 1.0f, 0.2f},       {"Normal", 0.0f, 0.0f},
                          {"Normal", 0.5f, 0.1f},       {"UnscaledTime", 0.0f, 0.2f},
                          {"UnscaledTime", 0.5f, 0.2f}, {"UnscaledTime", 1.0f, 0.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " at time scale " << c.timeScale);
        WidgetWorld w;
        w.load(dialogScene(std::string(R"(, "updateMode": ")") + c.mode + "\""));
        w.engine->time().setTimeScale(c.timeScale);
        auto& animator = w.get<Animator>("Dialog");
        animator.play("pauseDialog_Show");
        // Goes through the engine rather than update, because the engine's clock is what applies
        // the time scale.
        w.step(3, 1.0 / 30.0);
        EXPECT_NEAR(animator.normalizedTime(), c.normalized, 1e-4f);
        // The scale track runs from 0 to 1 over the clip, so it equals the normalized time.
        EXPECT_NEAR(w.path("Dialog")->transform().localScale().x, c.normalized, 1e-4f);
    }
}

// A bad name must not interrupt the state already playing: its name, time and pose stay as they
// were, and the next update carries on from 0.1 s to 0.2 s.
TEST(AnimatorTest, PlayingAnUnknownStateWarnsAndChangesNothing) {
    WidgetWorld w;
    w.load(dialogScene());
    auto& animator = w.get<Animator>("Dialog");
    animator.play("pauseDialog_Show");
    animator.update(0.1f);
    // The capture starts only now, so what it holds comes from the bad play call and not from
    // loading. The warning must name both the state and the object, so that the faulty data can be
    // found.
    LogCapture log;
    animator.play("pauseDialog_Open");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "pauseDialog_Open")) << log.lines().size();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Dialog"));
    EXPECT_EQ(animator.currentState(), "pauseDialog_Show");
    EXPECT_NEAR(animator.normalizedTime(), 0.2f, 1e-5f);
    EXPECT_NEAR(w.path("Dialog")->transform().localScale().x, 0.2f, 1e-5f);
    animator.update(0.1f);
    EXPECT_NEAR(w.path("Dialog")->transform().localScale().x, 0.4f, 1e-5f) << "still playing";
}

TEST(AnimatorTest, TheDefaultStatePlaysOnEnableAndALoopWraps) {
    WidgetWorld w;
    w.load(dialogScene(R"(, "defaultState": "Pulse")"));
    auto& animator = w.get<Animator>("Dialog");
    const platform::Transform& marker = w.path("Dialog/Marker")->transform();
    EXPECT_EQ(animator.currentState(), "Pulse");
    // Pulse goes from 1 to 2 in its first half second, so a quarter second in it stands at 1.5.
    animator.update(0.25f);
    EXPECT_NEAR(marker.localScale().x, 1.5f, 1e-5f);
    // 1.25 s into a clip of 1 s shows the same pose as 0.25 s. Normalized time is not wrapped, so
    // it reads 1.25 and also tells how many loops have been played.
    animator.update(1.0f);
    EXPECT_NEAR(marker.localScale().x, 1.5f, 1e-5f);
    EXPECT_NEAR(animator.normalizedTime(), 1.25f, 1e-5f);
    animator.play("pauseDialog_Close");
    // Enabling again goes back to the default state from its beginning, and does not resume the
    // state that was playing when the object was switched off.
    w.path("Dialog")->setActive(false);
    w.path("Dialog")->setActive(true);
    EXPECT_EQ(animator.currentState(), "Pulse");
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.0f);
}

TEST(AnimatorTest, AFinishedOneShotClipStopsWriting) {
    WidgetWorld w;
    w.load(dialogScene());
    auto& animator = w.get<Animator>("Dialog");
    platform::Transform& dialog = w.path("Dialog")->transform();
    animator.play("pauseDialog_Close");
    // Overshoots the 0.25 s of Hide, so the final key is written and the normalized time stops at
    // 1.
    animator.update(0.3f);
    EXPECT_FLOAT_EQ(dialog.localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 1.0f);
    // Once a one-shot clip has ended, other code can set the scale and keep it. An animator that
    // went on writing its last key would put it back to 0 on the next frame.
    dialog.setLocalScale(glm::vec3(1.0f));
    w.step(5);
    EXPECT_FLOAT_EQ(dialog.localScale().x, 1.0f);
}

// The click handler is described wholly in the scene: it finds the object by name, then its
// component, then calls the method with the given argument. Renaming the play method or the
// component type in its registration would break scenes that use them this way.
TEST(AnimatorTest, AButtonPlaysAStateFromData) {
    WidgetWorld w;
    auto scene = nlohmann::json::parse(dialogScene());
    scene["objects"].push_back(nlohmann::json::parse(R"({"name": "Close", "components": [
        {"type": "Image"}, {"type": "Button", "onClick": [{"target": "Dialog",
         "component": "Animator", "method": "play", "arg": "pauseDialog_Close"}]}]})"));
    w.load(scene.dump());
    w.get<platform::Button>("Close").click();
    EXPECT_EQ(w.get<Animator>("Dialog").currentState(), "pauseDialog_Close");
}

// Two separate gaps are set up here: a track whose path leads to no child, and a state whose clip
// is not in the list. Neither stops the scene from loading.
TEST(AnimatorTest, MissingTargetsAndClipsAreReportedAtCreation) {
    WidgetWorld w;
    LogCapture log;
    w.load(R"({"objects": [{"name": "Dialog", "components": [{"type": "Animator",
        "states": [{"name": "Show", "clip": "Grow"}],
        "clips": [{"name": "Fade", "length": 1, "tracks": [
            {"path": "Gone", "property": "opacity", "keys": [[0, 0], [1, 1]]}]}]}]}]})");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "\"Gone\""));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "\"Grow\""));
    // Without clearing, the warning left from loading would satisfy the next check even if play
    // stayed silent.
    log.clear();
    auto& animator = w.get<Animator>("Dialog");
    animator.play("Show");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "\"Grow\""));
    // A state without a clip is never entered, so the name stays empty.
    EXPECT_EQ(animator.currentState(), "");
}

// An error must carry the path of the faulty key inside the scene as well as what was expected
// there.
TEST(AnimatorTest, BadClipDataNamesTheKeyAndTheProblem) {
    struct Case {
        const char* track;
        const char* where;
        const char* problem;
    };
    // In the first row the second key has three numbers, which fits neither the form with one
    // value nor the form with three. In the second row the path goes one step deeper, to the value
    // inside the key. The last row shows that an unknown field is rejected rather than ignored.
    const Case cases[] = {
        {R"({"path": "", "property": "scale", "keys": [[0, 1], [1, 2, 3]]})",
         "/objects/0/components/0/clips/0/tracks/0/keys/1", "[time, value] or [time, x, y, z]"},
        {R"({"path": "", "property": "scale", "keys": [[0, "big"]]})",
         "/objects/0/components/0/clips/0/tracks/0/keys/0/1", "a number"},
        {R"({"path": "", "property": "rotation", "keys": []})",
         "/objects/0/components/0/clips/0/tracks/0/property", "scale, position, opacity, active"},
        {R"({"path": "", "property": "scale", "curve": "ease"})",
         "/objects/0/components/0/clips/0/tracks/0/curve", "unknown field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.track);
        WidgetWorld w;
        try {
            // Each track is pasted in as the only one of the first clip, component and object,
            // which is why the expected paths share the same beginning with zeros.
            w.load(std::string(R"({"objects": [{"name": "D", "components": [{"type": "Animator",
                "clips": [{"name": "C", "length": 1, "tracks": [)") +
                   c.track + "]}]}]}]}");
            // Reached only if the bad data loaded without an error.
            ADD_FAILURE() << "loaded";
        } catch (const platform::Error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.where), std::string::npos) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        }
    }
    WidgetWorld w;
    // An unknown update mode is an error too, rather than falling back to a default.
    EXPECT_THROW(w.load(R"({"objects": [{"name": "D", "components": [{"type": "Animator",
                          "updateMode": "Realtime"}]}]})"),
                 platform::Error);
}

} // namespace
