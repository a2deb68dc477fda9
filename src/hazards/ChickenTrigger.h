#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

class Chicken;

// The trigger volume on a chicken's body: a vehicle (tag "Vehicle") entering it kills the
// chicken. It sits on the body, so it is inactive between runs.
class ChickenTrigger : public platform::Behaviour {
public:
    Chicken* Parent = nullptr;

    static void describe(platform::FieldTable<ChickenTrigger>& t);

    void onTriggerEnter(platform::Collider& other) override;
};
