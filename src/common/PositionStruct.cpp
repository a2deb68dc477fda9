/*
 * Computes a lane's scoring point and registers its fields by name.
 */
#include "common/PositionStruct.h"

#include <algorithm>

#include "platform/scene/FieldCodec.h"

glm::vec3 PositionStruct::getPointOfScore() const {
    // From x = 0 to x = 40, 0.25 gives 10, and 1.5 is held at 40.
    const float t = std::clamp(PointOfScore, 0.0f, 1.0f);
    return Start + (End - Start) * t;
}

void platform::RecordFields<PositionStruct>::describe(platform::FieldTable<PositionStruct>& t) {
    t.field("Start", &PositionStruct::Start)
        .field("End", &PositionStruct::End)
        .field("PointOfScore", &PositionStruct::PointOfScore);
}
