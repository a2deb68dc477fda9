#pragma once

#include "platform/scene/FieldTable.h"

// Per-scene vehicle tuning: a value above 0 overrides the vehicles' own value.
struct CarSettingsOverwriteStruct {
    float EnginePower = 0.0f;
    float SpeedLimit = 0.0f;
    float Mass = 0.0f;
    float Drag = 0.0f;
    float AngularDrag = 0.0f;
    float CollisionForce = 0.0f;
};

template <> struct platform::RecordFields<CarSettingsOverwriteStruct> {
    static void describe(platform::FieldTable<CarSettingsOverwriteStruct>& t);
};
