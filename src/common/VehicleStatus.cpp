/*
 * Looks up a status's name through the platform's enum table, passing "Unknown" as the fallback
 * text.
 */
#include "common/VehicleStatus.h"

#include "platform/scene/FieldCodec.h"

const char* vehicleStatusName(VehicleStatus status) {
    return platform::enumName(status, "Unknown");
}
