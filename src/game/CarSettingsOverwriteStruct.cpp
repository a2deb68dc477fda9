/*
 * Ties each tuning field's text name to its struct member in one chain, so a new field has to be
 * added here as well.
 */
#include "game/CarSettingsOverwriteStruct.h"

#include "platform/scene/FieldCodec.h"

void platform::RecordFields<CarSettingsOverwriteStruct>::describe(
    platform::FieldTable<CarSettingsOverwriteStruct>& t) {
    using S = CarSettingsOverwriteStruct;
    t.field("EnginePower", &S::EnginePower)
        .field("SpeedLimit", &S::SpeedLimit)
        .field("Mass", &S::Mass)
        .field("Drag", &S::Drag)
        .field("AngularDrag", &S::AngularDrag)
        .field("CollisionForce", &S::CollisionForce);
}
