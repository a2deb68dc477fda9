#pragma once

class btCollisionDispatcher;
struct btBroadphasePair;
struct btDispatcherInfo;

namespace platform {

class PhysicsActor;

// Trigger pairs whose reports nobody would hear (no component on either side's objects takes
// trigger hooks) keep their place in Bullet's lists but skip the contact tests: a trigger has no
// contact response, so its points feed the reports alone. A vehicle's tap capsule, tested
// against every body, capsule and ground it overlaps, is the usual case.
namespace unheard_triggers {

// Whether a component on the objects that receive the actor's trigger reports takes them; kept
// on the actor until any object gains a component or a parent.
bool heard(PhysicsActor& actor);

// Bullet's near callback: the default one, except that an unheard trigger pair of convex shapes
// is tested only until its manifold exists. The manifold is still made when and where Bullet
// would make it, so the order of every other manifold, and with it the solver, stays the same.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info);

} // namespace unheard_triggers
} // namespace platform
