#pragma once

#include <string>
#include <utility>

#include "platform/scene/FieldTable.h"
#include "platform/widgets/TextAlignment.h"
#include "platform/widgets/Widget.h"

namespace platform {

// A line or block of UTF-8 text in the widget's rect. Not a touch target unless asked, so a
// label on a button lets the button take the touch.
class Text : public Widget {
public:
    std::string text;
    float fontSize = 32.0f; // reference units
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool bold = false;

    static void describe(FieldTable<Text>& t);

    void setText(std::string value) { text = std::move(value); }
};

} // namespace platform
