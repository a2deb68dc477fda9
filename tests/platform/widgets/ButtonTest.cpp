/*
 * Sends touches into small scenes and checks which button, if any, reacts. Each scene holds a call
 * log that the buttons' onClick bindings write to, so a click can be counted and traced to its
 * button, while listeners added in code are checked beside it. The tables vary one condition at a
 * time: where a touch begins and ends, what is disabled, what lies on top and how large the window
 * is. A touch goes through the world's helpers, and hit tests on the canvas are compared with what
 * a real tap does.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/WidgetWorld.h"

namespace {

using platform::Button;
using platform::CanvasGroup;
using tapstop::test::CallLog;
using tapstop::test::WidgetWorld;

// "Btn" covers (100,100)-(300,200) on the canvas, inside the group "Panel"; "Cover", drawn
// later, lies over its right half and starts inactive.
constexpr const char* kScene = R"({"objects": [
    {"name": "Log", "components": [{"type": "CallLog"}]},
    {"name": "GUI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "CanvasGroup"}], "children": [
            {"name": "Btn", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                 "pivot": [0, 0], "anchoredPosition": [100, 100], "sizeDelta": [200, 100]},
                {"type": "Image"},
                {"type": "Button", "onClick": [
                    {"target": "Log", "component": "CallLog", "method": "Ping"}]}],
             "children": [
                {"name": "Label", "components": [{"type": "Text", "text": "Go"}]},
                {"name": "Icon", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                    "anchorMax": [0.25, 1]}, {"type": "Image"}]}]}]},
        {"name": "Cover", "active": false, "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "anchoredPosition": [200, 0], "sizeDelta": [400, 400]},
            {"type": "Image", "raycastTarget": true}, {"type": "CanvasGroup"}]}]}]})";

// One row of the click table. The setup changes the freshly loaded scene before any touch, and the
// clicks are those expected from a single touch.
struct ClickCase {
    const char* name;
    std::function<void(WidgetWorld&)> setup;
    glm::vec2 down;
    glm::vec2 up;
    int clicks;
};

TEST(ButtonTest, ClicksOnlyForATouchThatBeginsAndEndsOnIt) {
    // Both points lie on the button, but the cover spans (200, 0) to (600, 400), so only the right
    // one can be hidden by it. The third point is outside both.
    const glm::vec2 onLeft{150, 150};
    const glm::vec2 onRight{250, 150};
    const glm::vec2 away{700, 600};
    auto nothing = [](WidgetWorld&) {};
    auto showCover = [](WidgetWorld& w) { w.path("GUI/Cover")->setActive(true); };
    const ClickCase cases[] = {
        {"begins and ends on it", nothing, onLeft, onLeft, 1},
        {"ends on another spot of it", nothing, onLeft, onRight, 1},
        {"ends elsewhere", nothing, onLeft, away, 0},
        {"begins elsewhere", nothing, away, onLeft, 0},
        {"on its label, which takes no touches", nothing, {280, 150}, {280, 150}, 1},
        {"on its icon, which passes the press up", nothing, {110, 150}, {110, 150}, 1},
        {"not interactable",
         [](WidgetWorld& w) { w.get<Button>("GUI/Panel/Btn").interactable = false; }, onLeft,
         onLeft, 0},
        {"its object inactive", [](WidgetWorld& w) { w.path("GUI/Panel/Btn")->setActive(false); },
         onLeft, onLeft, 0},
        {"a parent inactive", [](WidgetWorld& w) { w.path("GUI/Panel")->setActive(false); }, onLeft,
         onLeft, 0},
        {"the button component disabled",
         [](WidgetWorld& w) { w.get<Button>("GUI/Panel/Btn").setEnabled(false); }, onLeft, onLeft,
         0},
        {"a group above not interactable",
         [](WidgetWorld& w) { w.get<CanvasGroup>("GUI/Panel").interactable = false; }, onLeft,
         onLeft, 0},
        {"a group above not blocking raycasts",
         [](WidgetWorld& w) { w.get<CanvasGroup>("GUI/Panel").blocksRaycasts = false; }, onLeft,
         onLeft, 0},
        {"covered by a later image", showCover, onRight, onRight, 0},
        {"beside the cover", showCover, onLeft, onLeft, 1},
        {"ends under the cover", showCover, onLeft, onRight, 0},
        {"under a cover that takes no touches",
         [](WidgetWorld& w) {
             w.path("GUI/Cover")->setActive(true);
             // The image stays active and on top but no longer takes touches, so they reach the
             // button beneath.
             w.get<platform::Image>("GUI/Cover").raycastTarget = false;
         },
         onRight, onRight, 1},
        {"on the point to which a cover shrunk to nothing has collapsed",
         [](WidgetWorld& w) {
             platform::Object& cover = *w.path("GUI/Cover");
             cover.setActive(true);
             auto& rect = w.get<platform::RectTransform>("GUI/Cover");
             // With its pivot in the middle and placed at (250, 150), the cover shrinks onto
             // exactly the point that is touched. A rectangle without area must not catch the
             // touch there.
             rect.pivot = {0.5f, 0.5f};
             rect.anchoredPosition = {250, 150};
             cover.transform().setLocalScale(glm::vec3(0.0f));
         },
         onRight, onRight, 1},
        {"under a cover in a group that lets touches through",
         [](WidgetWorld& w) {
             w.path("GUI/Cover")->setActive(true);
             // Here the image itself still takes touches; the group on the same object is what
             // lets them pass.
             w.get<CanvasGroup>("GUI/Cover").blocksRaycasts = false;
         },
         onRight, onRight, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, because the setups switch off or move parts of the scene.
        WidgetWorld w;
        w.load(kScene);
        c.setup(w);
        int listened = 0;
        w.get<Button>("GUI/Panel/Btn").addListener([&] { ++listened; });
        // Once lifted straight at the end point, once dragged there first.
        w.press(c.down, 0);
        w.release(c.up, 0);
        w.press(c.down, 1);
        // Reaches the end point while still pressed, so a drag off the button and back-to-back
        // moves are judged by the same rule as a plain lift.
        w.move(c.up, 1);
        w.release(c.up, 1);
        // Two touches per case, hence the doubling: a row with 1 expects 2 calls. The binding and
        // the listener must agree.
        EXPECT_EQ(w.get<CallLog>("Log").calls.size(), static_cast<std::size_t>(c.clicks) * 2);
        EXPECT_EQ(listened, c.clicks * 2);
    }
}

TEST(ButtonTest, BindingsRunBeforeListenersAndListenersCanBeRemoved) {
    WidgetWorld w;
    w.load(kScene);
    auto& button = w.get<Button>("GUI/Panel/Btn");
    auto& log = w.get<CallLog>("Log");
    std::vector<std::string> order;
    // Notes how many calls the log holds when the listener runs. A 1 on the first click means the
    // scene's binding had already run.
    button.addListener(
        [&] { order.push_back("first listener saw " + std::to_string(log.calls.size())); });
    // The returned value is what removeListener needs later to find this listener.
    const auto second = button.addListener([&] { order.push_back("second"); });
    w.press({150, 150});
    EXPECT_TRUE(button.isPressed());
    EXPECT_TRUE(order.empty()) << "a click waits for the touch to end";
    w.release({150, 150});
    EXPECT_FALSE(button.isPressed());
    EXPECT_EQ(order, (std::vector<std::string>{"first listener saw 1", "second"}));
    button.removeListener(second);
    // Fires the button without a touch; it still runs the binding and the remaining listener, so
    // the log reaches 2.
    button.click();
    EXPECT_EQ(order.back(), "first listener saw 2");
    EXPECT_EQ(log.calls.size(), 2u);
}

TEST(ButtonTest, ThePressEndsWithoutAClickWhenTheButtonIsDeactivatedOrTheTouchCancelled) {
    WidgetWorld w;
    w.load(kScene);
    auto& button = w.get<Button>("GUI/Panel/Btn");
    w.press({150, 150});
    // Switching off the parent is enough to end the press.
    w.path("GUI/Panel")->setActive(false);
    EXPECT_FALSE(button.isPressed());
    // Active again before the finger lifts: the old press must not come back to life, so the
    // release below clicks nothing.
    w.path("GUI/Panel")->setActive(true);
    w.release({150, 150});
    w.press({150, 150});
    w.engine->input().cancelFinger(0);
    // The cancel goes straight to the engine's input, so the test runs the frame itself before
    // looking at the button.
    w.step();
    EXPECT_FALSE(button.isPressed());
    w.release({150, 150});
    EXPECT_TRUE(w.get<CallLog>("Log").calls.empty());
}

// Two overlapping buttons on one canvas, and a third canvas-wide button on a second canvas.
TEST(ButtonTest, TheTopmostWidgetWins) {
    WidgetWorld w;
    w.load(R"({"objects": [
        {"name": "Log", "components": [{"type": "CallLog"}]},
        {"name": "Top", "components": [{"type": "Canvas", "sortOrder": 1}], "children": [
            {"name": "A", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                "anchorMax": [0.5, 0.5]}, {"type": "Image"}, {"type": "Button", "onClick": [
                {"target": "Log", "component": "CallLog", "method": "TakeText", "arg": "A"}]}]},
            {"name": "B", "components": [{"type": "RectTransform", "anchorMin": [0.25, 0.25],
                "anchorMax": [0.75, 0.75]}, {"type": "Image"}, {"type": "Button", "onClick": [
                {"target": "Log", "component": "CallLog", "method": "TakeText", "arg": "B"}]}]}]},
        {"name": "Back", "components": [{"type": "Canvas"}, {"type": "Image"}, {"type": "Button",
            "onClick": [{"target": "Log", "component": "CallLog", "method": "TakeText",
            "arg": "Back"}]}]}]})");
    struct Case {
        glm::vec2 pixel;
        const char* hit;
    };
    // On a 1280 by 720 canvas the anchors put A at (0, 0) to (640, 360) and B at (320, 180) to
    // (960, 540). The second point is inside both and goes to B, the later sibling. The last is
    // outside both and falls through to the canvas behind.
    const Case cases[] = {
        {{100, 100}, "A"}, {{500, 300}, "B"}, {{800, 500}, "B"}, {{1200, 700}, "Back"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hit);
        auto& calls = w.get<CallLog>("Log").calls;
        // The world is shared by all the cases here, so calls from the previous tap are cleared
        // first.
        calls.clear();
        w.tap(c.pixel);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(std::get<std::string>(calls[0].second), c.hit);
        // Asks only the front canvas, so the point that the rear button answers gives null here.
        EXPECT_EQ(w.get<platform::Canvas>("Top").hitTest(c.pixel),
                  std::string(c.hit) == "Back" ? nullptr : w.path(std::string("Top/") + c.hit));
    }
}

// One window size with a point in that window's pixels, not in layout units.
struct WindowCase {
    glm::vec2 screen;
    glm::vec2 pixel;
    const char* hit; // nullptr for none
};

TEST(ButtonTest, HitTestsTheReferenceLayoutScaledToTheWindow) {
    // "Left" at (100,100)-(300,200) from the bottom-left corner, "Right" 100 units in from the
    // bottom-right corner: on a wider window the canvas widens and "Right" moves with its edge.
    const WindowCase cases[] = {
        {{1280, 720}, {150, 150}, "Left"},    {{1280, 720}, {400, 190}, nullptr},
        {{1280, 720}, {1000, 150}, "Right"},  {{2400, 1080}, {150, 150}, "Left"},
        {{2400, 1080}, {400, 190}, "Left"},   {{2400, 1080}, {1000, 150}, nullptr},
        {{2400, 1080}, {2000, 200}, "Right"}, {{2400, 1080}, {2000, 320}, nullptr},
    };
    // At 2400 by 1080 the scale is 1080 / 720 = 1.5, so "Left" covers (150, 150) to (450, 300) and
    // its corner point still counts as a hit. The canvas is 1600 units wide, which puts "Right" at
    // 1950 to 2250 pixels across and 150 to 300 up: (2000, 200) hits and (2000, 320) misses.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.screen.x << "x" << c.screen.y << " at " << c.pixel.x << "," << c.pixel.y);
        WidgetWorld w;
        // Set before the scene is loaded, so its layout starts out with this window size.
        w.engine->setScreenSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
        w.load(R"({"objects": [
            {"name": "Log", "components": [{"type": "CallLog"}]},
            {"name": "GUI", "components": [{"type": "Canvas"}], "children": [
                {"name": "Left", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                    "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [100, 100],
                    "sizeDelta": [200, 100]}, {"type": "Image"}, {"type": "Button", "onClick": [
                    {"target": "Log", "component": "CallLog", "method": "TakeText",
                     "arg": "Left"}]}]},
                {"name": "Right", "components": [{"type": "RectTransform", "anchorMin": [1, 0],
                    "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-100, 100],
                    "sizeDelta": [200, 100]}, {"type": "Image"}, {"type": "Button", "onClick": [
                    {"target": "Log", "component": "CallLog", "method": "TakeText",
                     "arg": "Right"}]}]}
            ]}]})");
        platform::Object* hit = w.get<platform::Canvas>("GUI").hitTest(c.pixel);
        EXPECT_EQ(hit, c.hit ? w.path(std::string("GUI/") + c.hit) : nullptr);
        w.tap(c.pixel);
        const auto& calls = w.get<CallLog>("Log").calls;
        // Stops the test on a wrong count, because the first call is read next.
        ASSERT_EQ(calls.size(), c.hit ? 1u : 0u);
        // A row without a target has neither a call to read nor a name to compare.
        if (c.hit) {
            EXPECT_EQ(std::get<std::string>(calls[0].second), c.hit);
        }
    }
}

} // namespace
