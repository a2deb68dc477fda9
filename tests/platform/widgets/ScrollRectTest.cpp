/*
 * Tests a scrollbar alone and together with the scroll area it controls. The bar's value, from 0
 * to 1, is the shared state: writing it or dragging the handle moves the content, and dragging the
 * content writes the value back. The content's x is minus the value times its spare width, here
 * 1000 - 400 = 600. Touches go in through the canvas, and hit tests confirm which entries can be
 * reached at a given scroll position.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Scrollbar.h"
#include "platform/widgets/WidgetWorld.h"

namespace {

using platform::Scrollbar;
using platform::ScrollRect;
using tapstop::test::CallLog;
using tapstop::test::WidgetWorld;

// A carousel at (100,100)-(500,400) whose content is 1000 wide (600 more than the viewport),
// with five 200-wide entries (the last inactive), and its bar at (100,50)-(500,80).
std::string carousel() {
    // Entry i starts at i * 200 within the content and stretches to its full height. The comma
    // goes before every entry but the first, which keeps the joined text valid JSON.
    std::string entries;
    for (int i = 0; i < 5; ++i)
        entries += std::string(i ? "," : "") + R"({"name": "E)" + std::to_string(i) + "\"" +
                   (i == 4 ? R"(, "active": false)" : "") +
                   R"(, "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                   "anchorMax": [0, 1], "pivot": [0, 0.5], "anchoredPosition": [)" +
                   std::to_string(i * 200) +
                   R"(, 0], "sizeDelta": [200, 0]}, {"type": "Image", "raycastTarget": true}]})";
    // The viewport has no RectTransform, so it fills "Levels" and shares its rectangle,
    // (100,100)-(500,400). The ScrollRect names its content, viewport and bar by scene path, so
    // renaming an object means changing those paths too.
    return R"({"objects": [
        {"name": "Log", "components": [{"type": "CallLog"}]},
        {"name": "GUI", "components": [{"type": "Canvas"}], "children": [
            {"name": "Levels", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                 "pivot": [0, 0], "anchoredPosition": [100, 100], "sizeDelta": [400, 300]},
                {"type": "ScrollRect", "content": "GUI/Levels/Viewport/Content",
                 "viewport": "GUI/Levels/Viewport", "horizontalScrollbar": "GUI/Bar"}],
             "children": [{"name": "Viewport", "children": [{"name": "Content", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1],
                 "pivot": [0, 0.5], "sizeDelta": [1000, 0]}], "children": [)" +
           entries + R"(]}]}]},
            {"name": "Bar", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                 "pivot": [0, 0], "anchoredPosition": [100, 50], "sizeDelta": [400, 30]},
                {"type": "Image"},
                {"type": "Scrollbar", "size": 0.4, "onValueChanged": [
                    {"target": "Log", "component": "CallLog", "method": "TakeFloat"}]}]}]}]})";
}

TEST(ScrollbarTest, TheValueStaysWithinZeroAndOneWhateverIsWritten) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        // Infinities clamp to the nearer end like other numbers out of range. NaN has no nearer
        // end, so the write is dropped and the 0.5 stays.
        float written, expected;
    };
    // Each write starts from 0.5.
    const Case cases[] = {{0.3f, 0.3f}, {1.7f, 1.0f}, {-0.2f, 0.0f}, {1.0f, 1.0f},
                          {inf, 1.0f},  {-inf, 0.0f}, {nan, 0.5f}};
    WidgetWorld w;
    w.load(carousel());
    auto& bar = w.get<Scrollbar>("GUI/Bar");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // Resetting before each write makes the NaN result recognisable and stops one case from
        // leaking into the next. Both setters are checked because both must keep the range.
        bar.setValueWithoutNotify(0.5f);
        bar.setValue(c.written);
        EXPECT_FLOAT_EQ(bar.value(), c.expected);
        bar.setValueWithoutNotify(0.5f);
        bar.setValueWithoutNotify(c.written);
        EXPECT_FLOAT_EQ(bar.value(), c.expected);
    }
    // Values read from scene data go through the same limit: 4 becomes 1.
    WidgetWorld fromData;
    fromData.load(
        R"({"objects": [{"name": "Bar", "components": [{"type": "Scrollbar", "value": 4}]}]})");
    EXPECT_FLOAT_EQ(fromData.get<Scrollbar>("Bar").value(), 1.0f);
}

TEST(ScrollbarTest, ReportsOnlyRealChanges) {
    WidgetWorld w;
    w.load(carousel());
    auto& bar = w.get<Scrollbar>("GUI/Bar");
    std::vector<float> heard;
    bar.addListener([&](float v) { heard.push_back(v); });
    // The bar starts at 0, so 0 and -1 change nothing, the second 0.25 repeats the first, and 3
    // clamps to the 1 already held. Two changes remain.
    for (const float v : {0.0f, -1.0f, 0.25f, 0.25f, 1.0f, 3.0f})
        bar.setValue(v);
    EXPECT_EQ(heard, (std::vector<float>{0.25f, 1.0f}));
    const auto& calls = w.get<CallLog>("Log").calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].second, platform::EventArg{1.0f});
}

TEST(ScrollbarTest, DraggingTheHandleOrTouchingTheTrackMovesTheValue) {
    WidgetWorld w;
    w.load(carousel());
    auto& bar = w.get<Scrollbar>("GUI/Bar");
    // The handle is 160 wide and travels 240: at 0 it spans 100 to 260.
    w.press({200, 65}); // on the handle, 20 right of its centre
    EXPECT_FLOAT_EQ(bar.value(), 0.0f);
    // The grip point is kept while dragging: a move of 120 over the 240 of travel gives 0.5.
    // Centring the handle on the finger instead would give a larger value.
    w.move({320, 65});
    EXPECT_FLOAT_EQ(bar.value(), 0.5f);
    w.release({320, 65});
    // At 0.5 the handle spans 220 to 380, so 110 is on the track. Centred there it would start at
    // 30, left of the bar, so the value clamps to 0.
    w.press({110, 65}); // on the track left of the handle: the handle centres there
    EXPECT_FLOAT_EQ(bar.value(), 0.0f);
    w.release({110, 65});
    // Centred at 460 the handle would start at 380, past its last position of 340, so the value
    // clamps to 1.
    w.press({460, 65});
    EXPECT_FLOAT_EQ(bar.value(), 1.0f);
}

TEST(ScrollRectTest, CountsTheContentsChildrenActiveOrNot) {
    WidgetWorld w;
    w.load(carousel());
    EXPECT_EQ(w.get<ScrollRect>("GUI/Levels").contentChildCount(), 5);
    // A ScrollRect with no content set reports zero children.
    WidgetWorld empty;
    empty.load(R"({"objects": [{"name": "S", "components": [{"type": "ScrollRect"}]}]})");
    EXPECT_EQ(empty.get<ScrollRect>("S").contentChildCount(), 0);
}

TEST(ScrollRectTest, TheContentFollowsTheBarValue) {
    WidgetWorld w;
    w.load(carousel());
    auto& bar = w.get<Scrollbar>("GUI/Bar");
    auto& content = w.get<platform::RectTransform>("GUI/Levels/Viewport/Content");
    struct Case {
        float written, x;
    };
    // The bar reaches its end at -600. A write of 2 is clamped to 1 before it moves the content,
    // so the content never leaves its range.
    for (const Case c :
         {Case{0.5f, -300.0f}, Case{2.0f, -600.0f}, Case{0.25f, -150.0f}, Case{-1.0f, 0.0f}}) {
        SCOPED_TRACE(c.written);
        bar.setValue(c.written);
        EXPECT_FLOAT_EQ(content.anchoredPosition.x, c.x) << "at once, before the next frame";
    }
    // A silent write tells no listener, so the content catches up only when the next frame reads
    // the bar.
    bar.setValueWithoutNotify(0.5f);
    w.step();
    EXPECT_FLOAT_EQ(content.anchoredPosition.x, -300.0f)
        << "and on the next frame for silent writes";
    // E2 sits 400 into the content, which now starts at 100 - 300 = -200, so its x is 200.
    EXPECT_FLOAT_EQ(w.get<platform::RectTransform>("GUI/Levels/Viewport/Content/E2").rect().x,
                    200.0f);
}

TEST(ScrollRectTest, DraggingMovesTheBarAndOnlyTheVisibleEntriesTakeTouches) {
    WidgetWorld w;
    w.load(carousel());
    auto& bar = w.get<Scrollbar>("GUI/Bar");
    auto& canvas = w.get<platform::Canvas>("GUI");
    EXPECT_EQ(canvas.hitTest({350, 250}), w.path("GUI/Levels/Viewport/Content/E1"));
    EXPECT_EQ(canvas.hitTest({750, 250}), nullptr) << "E3 lies outside the viewport";

    w.press({350, 250});
    w.move({230, 250}); // 120 to the left: a fifth of the 600 the content can travel
    EXPECT_FLOAT_EQ(bar.value(), 0.2f);
    // Drag distance counts from the press at 350, not from the last move: 300 of 600 gives 0.5.
    // Moving right of the press asks for less than 0 and clamps there.
    w.move({50, 250});
    EXPECT_FLOAT_EQ(bar.value(), 0.5f);
    w.move({900, 250});
    EXPECT_FLOAT_EQ(bar.value(), 0.0f);
    w.release({900, 250});

    // The content now starts at 100 - 600 = -500, which puts E3 at 100 to 300 and E4 at 300 to
    // 500. With E4 inactive, the touch falls to the scroll area itself, so dragging can still
    // begin there.
    bar.setValue(1.0f);
    EXPECT_EQ(canvas.hitTest({150, 250}), w.path("GUI/Levels/Viewport/Content/E3"));
    EXPECT_EQ(canvas.hitTest({450, 250}), w.path("GUI/Levels")) << "E4 is inactive";
}

} // namespace
