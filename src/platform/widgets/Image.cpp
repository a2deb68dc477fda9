/*
 * Describes the image's fields together with those of Widget, which are gathered in a separate
 * table and inherited first.
 */
#include "platform/widgets/Image.h"

#include "platform/scene/FieldCodec.h"

namespace platform {

void Image::describe(FieldTable<Image>& t) {
    FieldTable<Widget> base;
    Widget::describe(base);
    t.inherit(base);
    t.field("cornerRadius", &Image::cornerRadius)
        .field("outlineColor", &Image::outlineColor)
        .field("outlineWidth", &Image::outlineWidth)
        .field("sprite", &Image::sprite);
}

} // namespace platform
