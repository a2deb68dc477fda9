#pragma once

#include "vehicles/Engine.h"

namespace Vehicle {

// A taxi: the vehicle engine with nothing of its own.
class Taxi : public Engine {
public:
    static void describe(platform::FieldTable<Taxi>& t);
    void onStart() override {}
};

} // namespace Vehicle
