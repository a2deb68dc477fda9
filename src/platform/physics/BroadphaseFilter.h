#pragma once

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

namespace platform {

class PhysicsActor;

// What may touch what, kept in the group and mask of each actor's broadphase proxy, so that the
// broadphase decides most pairs from the proxies alone, as Bullet's own filter does, without
// looking up the actors behind them. Each mask also holds Bullet's default group, which
// objects of no actor carry.
struct FilterBits {
    int group;
    int mask;
};

// Parts of one body never meet; without a body on either side nothing is reported, as static
// things do not move into each other, and a kinematic body touches only dynamic ones and
// triggers. Left to the filter: a trigger riding on a body against that body or another trigger
// riding on it.
FilterBits filterBits(const PhysicsActor& a);

// Decides which pairs Bullet looks at, so parts of one body and static pairs cost nothing.
class BroadphaseFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

} // namespace platform
