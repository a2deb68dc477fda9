#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

namespace platform {

// Bullet's dispatcher, with room made ahead for the contact manifolds of a level's traffic, so a
// crowded moment late in a run does not grow its list.
class ReservedDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    void makeRoomForManifolds(int manifolds) { m_manifoldsPtr.reserve(manifolds); }
};

} // namespace platform
