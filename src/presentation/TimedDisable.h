#pragma once

#include "platform/pool/PoolMember.h"
#include "platform/scene/FieldTable.h"

// A pooled effect that returns itself to its pool a fixed time of game time after it was
// handed out.
class TimedDisable : public platform::PoolMember {
public:
    // Game seconds since the object was enabled.
    float timer = 0.0f;
    // Seconds after which the object returns to its pool.
    float DisableTime = 0.0f;

    static void describe(platform::FieldTable<TimedDisable>& t);

    void onEnable() override;
    void onUpdate() override;
};
