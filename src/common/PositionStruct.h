#pragma once

#include <glm/glm.hpp>

#include "platform/scene/FieldTable.h"

// One lane: vehicles appear at Start, drive towards End and score once past the scoring point.
// Also describes a railway track.
struct PositionStruct {
    glm::vec3 Start{0.0f};
    glm::vec3 End{0.0f};
    // Fraction of the way from Start to End; values outside 0..1 act as 0 or 1.
    float PointOfScore = 0.0f;

    // Start + (End - Start) * clamp(PointOfScore, 0, 1), per axis.
    glm::vec3 getPointOfScore() const;
};

template <> struct platform::RecordFields<PositionStruct> {
    static void describe(platform::FieldTable<PositionStruct>& t);
};
