#pragma once

#include <cstdint>

#include <LinearMath/btTransform.h>

#include "platform/core/Transform.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"

namespace platform {

// Where an object or a collider stands, as Bullet takes it.
inline btTransform objectPose(const Transform& t) {
    return toBt(t.position(), t.rotation());
}

inline btTransform colliderPose(const Collider& c) {
    return toBt(c.worldCenter(), c.transform().rotation());
}

// A transform's version seen from a body's object: it changes only when the transform moves
// on the body, not when the body moves.
inline std::uint64_t versionOnBody(const Transform& own, const Transform& body) {
    return own.version() - body.version();
}

} // namespace platform
