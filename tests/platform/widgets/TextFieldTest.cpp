/*
 * Tests a text field from focus to submission. Typed text, Backspace and Enter are queued on the
 * engine's input and reach the field at the next step, but only while it has focus. Focus also
 * decides whether the input layer wants the keyboard and whether the label shows a caret. Text and
 * limits are counted in code points, not bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/TextField.h"
#include "platform/widgets/WidgetWorld.h"

namespace {

using platform::Text;
using platform::TextField;
using tapstop::test::WidgetWorld;

// "Field" covers (100,100)-(500,160) on the canvas; its text shows on "Field/Label".
constexpr const char* kScene = R"({"objects": [
    {"name": "GUI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Field", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
             "pivot": [0, 0], "anchoredPosition": [100, 100], "sizeDelta": [400, 60]},
            {"type": "Image"}],
         "children": [{"name": "Label", "components": [{"type": "Text"}]}]}]}]})";

// Adds the field in code after loading, since it needs a pointer to the label. The listener
// captures `this`, so a FieldWorld must stay at one address while its field is in use.
struct FieldWorld : WidgetWorld {
    FieldWorld() {
        load(kScene);
        field = &path("GUI/Field")->addComponent<TextField>();
        field->label = &get<Text>("GUI/Field/Label");
        field->addSubmitListener([this](const std::string& t) { submitted.push_back(t); });
        step();
    }
    const std::string& shown() { return field->label->text; }
    platform::Input& input() { return engine->input(); }
    TextField* field = nullptr;
    std::vector<std::string> submitted;
};

TEST(TextFieldTest, ATapGivesItTheKeyboardAndItTakesTypedTextAndBackspaceInOrder) {
    FieldWorld w;
    // Text typed without focus is thrown away, not saved: after the tap below, the label holds
    // just the caret.
    w.input().typeText("ignored");
    w.step();
    EXPECT_EQ(w.field->text(), "") << "not focused yet";
    EXPECT_FALSE(w.input().textInputWanted());

    w.tap({300, 130});
    ASSERT_TRUE(w.field->focused());
    EXPECT_TRUE(w.input().textInputWanted());
    EXPECT_EQ(w.shown(), "|") << "a caret while focused";

    // One frame's edits apply in the order they came; Backspace takes a whole code point.
    w.input().typeText("Jos");
    w.input().typeText("\xC3\xA9"); // é, two bytes
    w.input().pressBackspace();
    // The first é has been deleted as a unit, so "Jos" plus "e" and a new é remain.
    w.input().typeText("e\xC3\xA9");
    w.step();
    EXPECT_EQ(w.field->text(), "Jose\xC3\xA9");
    w.input().pressBackspace();
    w.input().pressBackspace();
    w.step();
    EXPECT_EQ(w.field->text(), "Jos");
    EXPECT_EQ(w.shown(), "Jos|");
    for (int i = 0; i < 5; ++i)
        w.input().pressBackspace();
    w.step();
    EXPECT_EQ(w.field->text(), "") << "backspace on an empty field does nothing";

    w.input().typeText("Ana");
    w.input().pressEnter();
    w.step();
    EXPECT_EQ(w.submitted, std::vector<std::string>{"Ana"});

    // Losing focus updates the label at once: the caret is gone before another step runs. The text
    // itself is kept.
    w.field->blur();
    EXPECT_FALSE(w.input().textInputWanted());
    EXPECT_EQ(w.shown(), "Ana");
    w.input().typeText("x");
    w.step();
    EXPECT_EQ(w.field->text(), "Ana");
}

TEST(TextFieldTest, DropsWhatGoesPastItsLimitAndGivesTheKeyboardBackWhenDisabled) {
    FieldWorld w;
    w.field->characterLimit = 4;
    w.field->focus();
    // The literal is split because a hex escape takes in every hex digit after it, and "c" and "d"
    // would count as such.
    w.input().typeText("ab\xC3\xA9"
                       "cd");
    w.step();
    // Four characters but five bytes: a limit counted in bytes would have dropped the "c" too.
    EXPECT_EQ(w.field->text(), "ab\xC3\xA9"
                               "c");
    w.input().typeText("z");
    w.step();
    EXPECT_EQ(w.field->text(), "ab\xC3\xA9"
                               "c");

    w.field->setText("abcdef");
    EXPECT_EQ(w.field->text(), "abcd") << "set text is cut the same way";

    // Without this release the keyboard would stay up for a field that can no longer take text.
    w.path("GUI/Field")->setActive(false);
    w.step();
    EXPECT_FALSE(w.field->focused());
    EXPECT_FALSE(w.input().textInputWanted());
}

} // namespace
