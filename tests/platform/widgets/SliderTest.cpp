/*
 * Tests a slider's value rules and its touch handling. Every write is clamped to the range and, if
 * asked for, rounded to a whole number; only then is it compared with the current value to decide
 * whether anyone is told. Reports reach both listeners added in code and the CallLog object wired
 * up in the scene data, and several tests count both to show that one change gives one report on
 * each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/widgets/Button.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/WidgetWorld.h"

namespace {

using platform::EventArg;
using platform::Slider;
using tapstop::test::CallLog;
using tapstop::test::WidgetWorld;

// "Volume" spans (100,100)-(500,140) on the canvas, range 0 to 10.
std::string sceneWith(const std::string& sliderFields) {
    // `sliderFields` lands inside the Slider component, after its last field and before its
    // closing brace. It must therefore be empty or begin with a comma, and it may close the Slider
    // and open another component, as long as it leaves that one open.
    return R"({"objects": [
        {"name": "Log", "components": [{"type": "CallLog"}]},
        {"name": "GUI", "components": [{"type": "Canvas"}], "children": [
            {"name": "Volume", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                 "pivot": [0, 0], "anchoredPosition": [100, 100], "sizeDelta": [400, 40]},
                {"type": "Slider", "maxValue": 10, "onValueChanged": [
                    {"target": "Log", "component": "CallLog", "method": "TakeFloat"}])" +
           sliderFields + "}]}]}]}";
}

struct SetCase {
    float min, max;
    bool whole;
    float start, written, expected;
    bool changes;
};

TEST(SliderTest, SetValueClampsRoundsAndReportsOnlyRealChanges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // In whole-number mode 3.4 rounds back to 3 and is no change, while 3.6 becomes 4. 12.7 ends
    // at the limit of 10. NaN leaves the value alone, and a range of 2 to 2 has room for only one
    // value.
    const SetCase cases[] = {
        {0, 1, false, 0.5f, 0.5f, 0.5f, false},   {0, 1, false, 0.5f, 0.7f, 0.7f, true},
        {0, 1, false, 1.0f, 5.0f, 1.0f, false},   {0, 1, false, 0.5f, 5.0f, 1.0f, true},
        {0, 1, false, 0.0f, -2.0f, 0.0f, false},  {0, 1, false, 0.5f, -inf, 0.0f, true},
        {0, 1, false, 0.5f, nan, 0.5f, false},    {0, 10, true, 3.0f, 3.4f, 3.0f, false},
        {0, 10, true, 3.0f, 3.6f, 4.0f, true},    {0, 10, true, 10.0f, 12.7f, 10.0f, false},
        {-5, 5, false, 0.0f, -7.0f, -5.0f, true}, {2, 2, false, 2.0f, 3.0f, 2.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "range " << c.min << ".." << c.max << (c.whole ? " whole" : "") << ", from "
                     << c.start << " write " << c.written);
        WidgetWorld w;
        w.load(sceneWith(""));
        auto& slider = w.get<Slider>("GUI/Volume");
        slider.minValue = c.min;
        slider.maxValue = c.max;
        slider.wholeNumbers = c.whole;
        // The limits are set first so that the start is stored under the case's own range. The
        // silent setter keeps the log empty, so the counts below cover only the write under test.
        slider.setValueWithoutNotify(c.start);
        std::vector<float> heard;
        slider.addListener([&](float v) { heard.push_back(v); });
        slider.setValue(c.written);
        EXPECT_FLOAT_EQ(slider.value(), c.expected);
        const auto& calls = w.get<CallLog>("Log").calls;
        ASSERT_EQ(calls.size(), c.changes ? 1u : 0u);
        ASSERT_EQ(heard.size(), c.changes ? 1u : 0u);
        if (c.changes) {
            EXPECT_EQ(calls[0].second, EventArg{c.expected});
            EXPECT_FLOAT_EQ(heard[0], c.expected);
        }
        // Writing the value it now has is never a change.
        slider.setValue(slider.value());
        EXPECT_EQ(heard.size(), c.changes ? 1u : 0u);
    }
}

TEST(SliderTest, AValueFromDataIsBroughtIntoRangeSilently) {
    WidgetWorld w;
    w.load(sceneWith(R"(, "value": 12.6, "wholeNumbers": true)"));
    // 12.6 is above the limit of 10 set in the scene, so the slider holds 10, which is 1 as a
    // share of the range. The log stays empty because loading is not a change to report.
    EXPECT_FLOAT_EQ(w.get<Slider>("GUI/Volume").value(), 10.0f);
    EXPECT_FLOAT_EQ(w.get<Slider>("GUI/Volume").normalizedValue(), 1.0f);
    EXPECT_TRUE(w.get<CallLog>("Log").calls.empty());
}

TEST(SliderTest, SetValueWithoutNotifyStaysQuiet) {
    WidgetWorld w;
    w.load(sceneWith(""));
    auto& slider = w.get<Slider>("GUI/Volume");
    int heard = 0;
    slider.addListener([&](float) { ++heard; });
    // Quiet writes still obey the range: 25 is stored as 10.
    slider.setValueWithoutNotify(25.0f);
    EXPECT_FLOAT_EQ(slider.value(), 10.0f);
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(w.get<CallLog>("Log").calls.empty());
}

TEST(SliderTest, ATouchSetsTheValueWhereItIsAndDragsIt) {
    WidgetWorld w;
    w.load(sceneWith(""));
    auto& slider = w.get<Slider>("GUI/Volume");
    std::vector<float> heard;
    slider.addListener([&](float v) { heard.push_back(v); });
    w.press({200, 120});
    // The press alone sets the value, with no move needed: (200 - 100) / 400 of a range of 10 is
    // 2.5.
    EXPECT_FLOAT_EQ(slider.value(), 2.5f);
    w.move({400, 300}); // off the slider vertically still drags
    EXPECT_FLOAT_EQ(slider.value(), 7.5f);
    // x 900 is far past the right end at 500, so the value stops at 10.
    w.move({900, 120});
    EXPECT_FLOAT_EQ(slider.value(), 10.0f);
    w.release({900, 120});
    w.move({100, 120}); // the finger is up: nothing follows
    EXPECT_EQ(heard, (std::vector<float>{2.5f, 7.5f, 10.0f}));
    EXPECT_EQ(w.get<CallLog>("Log").calls.size(), 3u);
}

TEST(SliderTest, ANonInteractableSliderIgnoresTouches) {
    for (const bool viaGroup : {false, true}) {
        SCOPED_TRACE(viaGroup ? "group not interactable" : "slider not interactable");
        WidgetWorld w;
        // This text closes the Slider after its value and opens a CanvasGroup on the same object,
        // left open for the brace that `sceneWith` adds.
        w.load(sceneWith(R"(, "value": 5}, {"type": "CanvasGroup", "interactable": )" +
                         std::string(viaGroup ? "false" : "true")));
        auto& slider = w.get<Slider>("GUI/Volume");
        // Exactly one of the two switches is off in each pass: with the group off the slider
        // itself is on, and the other way round. Either one alone must be enough to block touches.
        slider.interactable = viaGroup;
        w.press({200, 120});
        w.move({450, 120});
        EXPECT_FLOAT_EQ(slider.value(), 5.0f);
    }
}

TEST(SliderTest, DataMethodsCallTheSlider) {
    WidgetWorld w;
    w.load(R"({"objects": [{"name": "GUI", "components": [{"type": "Canvas"}], "children": [
        {"name": "S", "components": [{"type": "Slider"}]},
        {"name": "B", "components": [{"type": "Image"}, {"type": "Button", "onClick": [
            {"target": "GUI/S", "component": "Slider", "method": "setValue",
             "arg": 0.25}]}]}]}]})");
    // Calling click directly skips hit testing, so only the path from the data's method name and
    // argument to the slider is tested.
    w.get<platform::Button>("GUI/B").click();
    EXPECT_FLOAT_EQ(w.get<Slider>("GUI/S").value(), 0.25f);
}

} // namespace
