#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class Object;
}

// A blinking pair of lights for any scene object: every switchTime seconds of game time one of
// the two is shown and the other hidden. A light that is not set is skipped.
class LightSwitch : public platform::Component {
public:
    platform::Object* light_1 = nullptr;
    platform::Object* light_2 = nullptr;
    float switchTime = 0.1f;
    // Seconds left until the next alternation; at 0 the first comes in the second frame.
    float timeFlag = 0.0f;

    static void describe(platform::FieldTable<LightSwitch>& t);

    void onUpdate() override;
};
