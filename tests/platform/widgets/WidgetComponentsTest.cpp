/*
 * Checks how widget components take their fields from scene data, first with good values and then
 * with bad ones. Both tests build a small scene from inline JSON through WidgetWorld and run no
 * frame, so what they see is the work of loading alone. The first reads the loaded components back
 * by object path. The second wraps one faulty component at a time in the same one-object scene and
 * searches the text of the platform::Error that loading must throw.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Error.h"
#include "platform/widgets/Dropdown.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Scrollbar.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/TextMesh.h"
#include "platform/widgets/WidgetWorld.h"

namespace {

using tapstop::test::WidgetWorld;

TEST(WidgetComponentsTest, EveryTypeLoadsItsFieldsFromData) {
    WidgetWorld w;
    w.load(R"({"objects": [{"name": "GUI", "components": [
        {"type": "Canvas", "referenceWidth": 1280, "referenceHeight": 720, "sortOrder": 2},
        {"type": "CanvasGroup", "alpha": 0.5, "interactable": false, "blocksRaycasts": false}],
      "children": [
        {"name": "Img", "components": [{"type": "Image", "color": [1, 0, 0], "raycastTarget": false,
            "cornerRadius": 12, "outlineColor": [0, 0, 1, 0.5], "outlineWidth": 3}]},
        {"name": "Txt", "components": [{"type": "Text", "text": "Score 3", "fontSize": 40,
            "alignment": "LowerRight", "bold": true, "color": [0, 1, 0, 1]}]},
        {"name": "Sld", "components": [{"type": "Slider", "minValue": 1, "maxValue": 3,
            "value": 2, "wholeNumbers": true, "interactable": false, "fillColor": [1, 1, 0],
            "handleColor": [0, 1, 1], "trackColor": [1, 0, 1]}]},
        {"name": "Drop", "components": [{"type": "Image"}, {"type": "Dropdown",
            "options": ["a", "b"], "value": 1, "interactable": false, "textColor": [1, 1, 1],
            "fontSize": 20}]},
        {"name": "Bar", "components": [{"type": "Scrollbar", "value": 0.5, "size": 0.3,
            "direction": "Vertical"}]},
        {"name": "Sign", "components": [{"type": "TextMesh", "text": "STOP", "characterSize": 0.2,
            "color": [1, 0, 0], "alignment": "UpperCenter"}]}]}]})");
    // An object path joins the names from the root down, so "GUI/Img" is the child "Img" of "GUI".
    const auto& img = w.get<platform::Image>("GUI/Img");
    EXPECT_FALSE(img.raycastTarget);
    // The data gives three numbers, [1, 0, 0], and the missing alpha is filled in as 1. The exact
    // comparison holds because 0 and 1 have exact float forms.
    EXPECT_EQ(img.color, glm::vec4(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(img.cornerRadius, 12.0f);
    EXPECT_FLOAT_EQ(img.outlineWidth, 3.0f);
    const auto& txt = w.get<platform::Text>("GUI/Txt");
    EXPECT_EQ(txt.text, "Score 3");
    EXPECT_EQ(txt.alignment, platform::TextAlignment::LowerRight);
    EXPECT_TRUE(txt.bold);
    // The default is read from a Text built directly, without scene data, so the loader cannot
    // have set it.
    EXPECT_FALSE(platform::Text().raycastTarget) << "text takes no touches unless asked";
    EXPECT_FLOAT_EQ(w.get<platform::Slider>("GUI/Sld").value(), 2.0f);
    // A dropdown's value is an index from 0, so value 1 of ["a", "b"] selects "b".
    EXPECT_EQ(w.get<platform::Dropdown>("GUI/Drop").selectedText(), "b");
    EXPECT_EQ(w.get<platform::Scrollbar>("GUI/Bar").direction,
              platform::ScrollbarDirection::Vertical);
    EXPECT_EQ(w.get<platform::TextMesh>("GUI/Sign").alignment,
              platform::TextAlignment::UpperCenter);
}

TEST(WidgetComponentsTest, BadDataNamesTheFileTheKeyAndTheProblem) {
    struct Case {
        // The JSON of one component, which becomes components/0 of objects/0; the paths in the
        // fragments count from there.
        const char* component;
        // Both fragments must occur: the path of the bad key and the reason. Each entry fills both
        // places, since a null one would reach find().
        const char* fragments[2];
    };
    const Case cases[] = {
        {R"({"type": "Text", "alignment": "Middle"})",
         {"/objects/0/components/0/alignment", "expected one of UpperLeft, UpperCenter"}},
        {R"({"type": "Slider", "value": "loud"})", {"/objects/0/components/0/value", "a number"}},
        {R"({"type": "Button", "onClick": [{"target": "X", "component": "Button",
             "method": "Explode"}]})",
         {"/objects/0/components/0/onClick/0/method", "no operation \"Explode\""}},
        {R"({"type": "ScrollRect", "content": "Nowhere"})",
         {"/objects/0/components/0/content", "\"Nowhere\" names no object"}},
        {R"({"type": "RectTransform", "pivot": [0.5]})",
         {"/objects/0/components/0/pivot", "an array of 2 numbers"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        WidgetWorld w;
        try {
            w.load(std::string(R"({"objects": [{"name": "X", "components": [)") + c.component +
                   "]}]}");
            // Reached only when load() returned, which means the bad value was accepted.
            ADD_FAILURE() << "loaded";
        } catch (const platform::Error& e) {
            const std::string message = e.what();
            // "<Test>" stands where a file name would: loadJson() puts the scene's name, "Test" by
            // default, in angle brackets and passes it as the source.
            EXPECT_NE(message.find("<Test>"), std::string::npos) << message;
            for (const char* f : c.fragments)
                EXPECT_NE(message.find(f), std::string::npos) << message;
        }
    }
}

} // namespace
