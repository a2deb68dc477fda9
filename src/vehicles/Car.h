#pragma once

#include "vehicles/Engine.h"

namespace Vehicle {

// An ordinary car: the vehicle engine with nothing of its own.
class Car : public Engine {
public:
    static void describe(platform::FieldTable<Car>& t);
    void onStart() override {}
};

} // namespace Vehicle
