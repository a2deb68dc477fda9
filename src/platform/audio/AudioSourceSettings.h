#pragma once

namespace platform {

// How a handle is placed in 3D. Read at every sound manager update; values out of range are
// clamped there (blend to 0..1, distances to at least 0, maxDistance to at least minDistance).
struct AudioSourceSettings {
    // 0 is heard the same everywhere, 1 is fully positional.
    float spatialBlend = 0.0f;
    // World units: full loudness up to minDistance, falling linearly to silence at maxDistance.
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
};

} // namespace platform
