/*
 * Swaps which of two objects is active each time a countdown runs out. It keeps no record of its
 * own and reads the state from light_1.
 */
#include "vehicles/LightSwitch.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/scene/FieldCodec.h"

void LightSwitch::describe(platform::FieldTable<LightSwitch>& t) {
    t.field("light_1", &LightSwitch::light_1)
        .field("light_2", &LightSwitch::light_2)
        .field("switchTime", &LightSwitch::switchTime)
        .field("timeFlag", &LightSwitch::timeFlag);
}

void LightSwitch::onUpdate() {
    // With 0.125 s frames and a switchTime of 0.1, one frame takes timeFlag to -0.025 and the next
    // swaps the lights.
    if (timeFlag >= 0.0f) {
        timeFlag -= engine().time().deltaTime();
        return;
    }
    const bool firstShown = light_1 && light_1->activeSelf();
    if (light_1)
        light_1->setActive(!firstShown);
    if (light_2)
        light_2->setActive(firstShown);
    timeFlag = switchTime;
}
