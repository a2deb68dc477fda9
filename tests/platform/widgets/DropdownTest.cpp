/*
 * Drives a drop-down with simulated touches and direct calls in a small scene loaded from JSON. A
 * changed value goes out two ways: to listeners added in code, and to the onValueChanged calls
 * named in the data, which the CallLog object records. Every test builds its own world, so the
 * value starts at 1 and the log starts empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/widgets/Canvas.h"
#include "platform/widgets/Dropdown.h"
#include "platform/widgets/WidgetWorld.h"

namespace {

using platform::Dropdown;
using platform::EventArg;
using tapstop::test::CallLog;
using tapstop::test::WidgetWorld;

// "Quality" is (100,500)-(400,560); its open list has rows at y 440-500, 380-440 and 320-380.
// "Under" is a button beneath where the list opens, drawn before the drop-down.
constexpr const char* kScene = R"({"objects": [
    {"name": "Log", "components": [{"type": "CallLog"}]},
    {"name": "GUI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Under", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
            "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [100, 300],
            "sizeDelta": [300, 160]}, {"type": "Image"}, {"type": "Button", "onClick": [
            {"target": "Log", "component": "CallLog", "method": "Ping"}]}]},
        {"name": "Quality", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
            "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [100, 500],
            "sizeDelta": [300, 60]}, {"type": "Image"},
            {"type": "Dropdown", "options": ["Low", "Medium", "High"], "value": 1,
             "onValueChanged": [{"target": "Log", "component": "CallLog", "method": "TakeInt"}]}]}
    ]}]})";

TEST(DropdownTest, AClickOpensTheListAndAClickOnARowSelectsAndCloses) {
    WidgetWorld w;
    w.load(kScene);
    auto& dropdown = w.get<Dropdown>("GUI/Quality");
    std::vector<int> heard;
    dropdown.addListener([&](int v) { heard.push_back(v); });
    EXPECT_EQ(dropdown.selectedText(), "Medium");
    // Rows hang below the header in index order, each as tall as the header, so row 2 starts at
    // 500 - 3 * 60 = 320. The rectangle can be asked for while the list is still closed.
    const platform::Rect row2 = dropdown.optionRect(2);
    EXPECT_FLOAT_EQ(row2.y, 320.0f);
    EXPECT_FLOAT_EQ(row2.h, 60.0f);
    EXPECT_FLOAT_EQ(row2.w, 300.0f);

    w.tap({200, 530});
    ASSERT_TRUE(dropdown.isOpen());
    EXPECT_EQ(w.get<platform::Canvas>("GUI").hitTest({200, 350}), w.path("GUI/Quality"))
        << "the open list lies over the button under it";
    w.tap({200, 350});
    EXPECT_FALSE(dropdown.isOpen());
    EXPECT_EQ(dropdown.value(), 2);
    EXPECT_EQ(dropdown.selectedText(), "High");
    EXPECT_EQ(heard, std::vector<int>{2});
    // "Under" reports to this same log, so a tap that fell through the list would add a Ping entry
    // beside the TakeInt one.
    const auto& calls = w.get<CallLog>("Log").calls;
    ASSERT_EQ(calls.size(), 1u) << "the button under the list is not clicked";
    EXPECT_EQ(calls[0].second, EventArg{2});
}

// The log is read once, after all three attempts, so it covers each of them. A tap at y 530
// toggles the list, so every reopening here relies on the step before having closed it.
TEST(DropdownTest, ChoosingTheCurrentRowOrTouchingElsewhereChangesNothing) {
    WidgetWorld w;
    w.load(kScene);
    auto& dropdown = w.get<Dropdown>("GUI/Quality");
    w.tap({200, 530});
    w.tap({200, 410}); // row 1, the current value
    EXPECT_FALSE(dropdown.isOpen());
    w.tap({200, 530});
    w.tap({900, 100}); // outside: closes, and that touch does nothing else
    EXPECT_FALSE(dropdown.isOpen());
    w.tap({200, 530});
    w.press({200, 470});
    w.release({200, 350}); // a row is chosen only where the touch began
    EXPECT_TRUE(w.get<CallLog>("Log").calls.empty());
    EXPECT_EQ(dropdown.value(), 1);
    EXPECT_TRUE(dropdown.isOpen());
    w.tap({200, 530}); // the header again closes it
    EXPECT_FALSE(dropdown.isOpen());
}

TEST(DropdownTest, SetValueClampsToTheOptionsAndReportsOnlyChanges) {
    struct Case {
        int written, expected;
        bool changes;
    };
    // The scene starts at 1 with options 0 to 2, so 7 lands on 2 and -3 on 0.
    const Case cases[] = {{1, 1, false}, {0, 0, true}, {7, 2, true}, {-3, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        WidgetWorld w;
        w.load(kScene);
        auto& dropdown = w.get<Dropdown>("GUI/Quality");
        dropdown.setValue(c.written);
        EXPECT_EQ(dropdown.value(), c.expected);
        EXPECT_EQ(w.get<CallLog>("Log").calls.size(), c.changes ? 1u : 0u);
        // The change check has to use the clamped value: a second 7 becomes 2 again, equals the
        // current value and adds no call.
        dropdown.setValue(c.written);
        EXPECT_EQ(w.get<CallLog>("Log").calls.size(), c.changes ? 1u : 0u);
    }
}

TEST(DropdownTest, DeactivatingClosesTheList) {
    WidgetWorld w;
    w.load(kScene);
    auto& dropdown = w.get<Dropdown>("GUI/Quality");
    dropdown.open();
    // No frame is stepped before the check, so the list has to close within setActive itself.
    w.path("GUI/Quality")->setActive(false);
    EXPECT_FALSE(dropdown.isOpen());
    dropdown.open();
    EXPECT_FALSE(dropdown.isOpen()) << "an inactive drop-down cannot open";
}

} // namespace
