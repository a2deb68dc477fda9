/*
 * Describes a car to scene data with the Engine's entries alone.
 */
#include "vehicles/Car.h"

namespace Vehicle {

void Car::describe(platform::FieldTable<Car>& t) {
    platform::FieldTable<Engine> base;
    Engine::describe(base);
    t.inherit(base);
}

} // namespace Vehicle
