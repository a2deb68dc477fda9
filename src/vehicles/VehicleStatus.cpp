/*
 * Finds a status's name by scanning the enum's name table, with "Unknown" for a value it lacks.
 */
#include "vehicles/VehicleStatus.h"

const char* vehicleStatusName(VehicleStatus status) {
    for (const auto& [name, value] : platform::EnumNames<VehicleStatus>::entries)
        if (value == status)
            return name;
    return "Unknown";
}
