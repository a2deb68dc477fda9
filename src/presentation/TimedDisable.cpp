/*
 * Restarts its clock on every enable, so a copy handed out again from the pool gets its full time.
 */
#include "presentation/TimedDisable.h"

#include "platform/core/Engine.h"
#include "platform/scene/FieldCodec.h"

void TimedDisable::describe(platform::FieldTable<TimedDisable>& t) {
    t.field("DisableTime", &TimedDisable::DisableTime);
}

void TimedDisable::onEnable() {
    timer = 0.0f;
}

void TimedDisable::onUpdate() {
    timer += engine().time().deltaTime();
    if (timer > DisableTime)
        returnToPool();
}
