/*
 * Registers the fields widgets share; Text::describe shows how a derived table inherits them.
 */
#include "platform/widgets/Widget.h"

#include "platform/scene/FieldCodec.h"

namespace platform {

void Widget::describe(FieldTable<Widget>& t) {
    t.field("color", &Widget::color).field("raycastTarget", &Widget::raycastTarget);
}

} // namespace platform
