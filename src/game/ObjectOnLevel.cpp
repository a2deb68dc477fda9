/*
 * Ties the field names of a scene's vehicle template record to the struct's members.
 */
#include "game/ObjectOnLevel.h"

#include "platform/scene/FieldCodec.h"

void platform::RecordFields<ObjectOnLevel>::describe(platform::FieldTable<ObjectOnLevel>& t) {
    t.field("active", &ObjectOnLevel::active)
        .field("obj", &ObjectOnLevel::obj)
        .field("name", &ObjectOnLevel::name);
}
