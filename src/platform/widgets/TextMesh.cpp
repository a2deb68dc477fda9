/*
 * Registers the world text's fields and setText in its field table. Nothing is inherited, since
 * TextMesh derives directly from Component.
 */
#include "platform/widgets/TextMesh.h"

#include "platform/scene/FieldCodec.h"

namespace platform {

void TextMesh::describe(FieldTable<TextMesh>& t) {
    t.field("text", &TextMesh::text)
        .field("characterSize", &TextMesh::characterSize)
        .field("color", &TextMesh::color)
        .field("alignment", &TextMesh::alignment)
        .method("setText", &TextMesh::setText);
}

} // namespace platform
