/*
 * Describes a taxi to scene data with the Engine's entries alone.
 */
#include "vehicles/Taxi.h"

namespace Vehicle {

void Taxi::describe(platform::FieldTable<Taxi>& t) {
    platform::FieldTable<Engine> base;
    Engine::describe(base);
    t.inherit(base);
}

} // namespace Vehicle
