/*
 * Registers the text fields and setText on top of the ones taken from Widget, so a Text also
 * accepts color and raycastTarget.
 */
#include "platform/widgets/Text.h"

#include "platform/scene/FieldCodec.h"

namespace platform {

void Text::describe(FieldTable<Text>& t) {
    FieldTable<Widget> base;
    Widget::describe(base);
    t.inherit(base);
    t.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("bold", &Text::bold)
        .method("setText", &Text::setText);
}

} // namespace platform
