/*
 * Links the list of material names to its key in the scene data.
 */
#include "presentation/Environment.h"

#include "platform/scene/FieldCodec.h"

void Environment::describe(platform::FieldTable<Environment>& t) {
    t.field("ChangeMaterial", &Environment::ChangeMaterial);
}
