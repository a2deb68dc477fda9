#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <LinearMath/btTransform.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsMaterials.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/ShapeCache.h"
#include "platform/render/Ray.h"

class btBroadphaseInterface;
class btCollisionShape;
class btCollisionDispatcher;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btHashedOverlappingPairCache;

namespace platform {

class BroadphaseFilter;
class Collider;
class ContactReporter;
class Engine;
class Object;
class ReservedDispatcher;
class ReservedSolver;
class RigidBody;

// The scene's physics on Bullet. The engine calls step() once per fixed step of 0.02 s, after
// every live component's onPhysicsStep: Bullet advances by exactly that step (no substeps, so
// results do not depend on the frame rate and a run replays bit for bit), poses go back to the
// objects' transforms, then contact and trigger reports go out in a stable order. Components
// join and leave as they are enabled and disabled; the work is done at the next step or query.
// Its work is spread by concern: PhysicsBodies.cpp makes and shapes the actors, PoseSync.cpp
// carries poses to Bullet and back, PhysicsQueries.cpp answers rays and overlaps; the shared
// materials and the broadphase filter are classes of their own.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step of dt seconds, then contact and trigger reports.
    void step(float dt);
    // Called when an object is freed, so nothing refers to it afterwards. Trigger exits that
    // its colliders still owe the other side are sent now.
    void forgetObject(Object& object);

    // Metres per second squared, (0, -9.81, 0) at first; a change wakes every body.
    const glm::vec3& gravity() const { return gravity_; }
    void setGravity(const glm::vec3& gravity);
    // The shared material of this name, made with default values if no collider named it yet.
    // It lives as long as the world, across scenes.
    PhysicsMaterial& material(const std::string& name);
    // The shared material named by `starting`, made from its values if no collider named it
    // yet, as the first collider to name it would.
    PhysicsMaterial& material(const PhysicsMaterial& starting);

    // The nearest collider (solid or trigger) on an object whose layer is in the mask, along the
    // ray up to maxDistance metres. The ray's direction need not be unit length.
    std::optional<RaycastHit> raycast(const Ray& ray,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      std::uint32_t layerMask = ~0u);
    // Every such collider along the ray, nearest first.
    std::vector<RaycastHit> raycastAll(const Ray& ray,
                                       float maxDistance = std::numeric_limits<float>::infinity(),
                                       std::uint32_t layerMask = ~0u);
    // The colliders (solid or trigger, layer in the mask) that overlap or touch a box, each once,
    // in the order they joined the world.
    std::vector<Collider*> overlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                      const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                      std::uint32_t layerMask = ~0u);
    // The same into `found` (cleared first), for callers that ask often and keep the list.
    void overlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                    const glm::quat& rotation, std::uint32_t layerMask,
                    std::vector<Collider*>& found);

    // Makes parked actors up front for the bodies and colliders of an inactive object and its
    // children (a pooled copy), so their first activation allocates no more than a return does.
    void prepare(const Object& root);

    // Bullet objects in the world (bodies, static colliders and triggers), for checks.
    std::size_t collisionObjectCount();

    // Engine side: physics components call these when they join, leave or change.
    // Joined, left, or changed so that it must be rebuilt (mass, kinematic): done at the next
    // step or query.
    void bodyChanged(RigidBody& body);
    // Drag, gravity use or constraints of a body in the world: applied at once.
    void bodySettingsChanged(RigidBody& body);
    void colliderChanged(Collider& collider);

private:
    void flush();
    // Brings the Bullet objects to their transforms; forQuery also updates their bounds.
    void syncPoses(bool forQuery);
    // Brings one body to its transform, or rebuilds it when its scale or a child collider
    // changed; true when it was rebuilt.
    bool syncBody(PhysicsActor& a, bool forQuery);
    // The poses before a step, with each body's velocity and wakefulness noted for the reports.
    void prepareStep(float dt);
    // Shared materials are changed in place: a change is passed on to the Bullet objects here.
    void passOnMaterialChanges();
    void syncColliders(bool forQuery);
    void writeBack();
    void place(Collider& c);
    void detach(Collider& c, bool leaving);
    void createBody(RigidBody& b);
    void destroyBody(RigidBody& b);
    // A body's collision shape (none, one, or a compound of its colliders), its inertia and its
    // centre of mass in its object's frame.
    struct BodyShape {
        std::shared_ptr<btCollisionShape> shape;
        std::vector<std::unique_ptr<btCollisionShape>> children;
        btVector3 inertia{0, 0, 0};
        btTransform offset = btTransform::getIdentity();
    };
    // Keeps the actor's shape when it is still right, else makes one.
    BodyShape buildBodyShape(PhysicsActor& a);
    // Takes the body out of the world, builds its shape afresh and puts it back.
    void rebuildBody(PhysicsActor& a);
    // Gives the Bullet body (made on first use) its shape, flags and pose and adds it to the world.
    void setUpBody(PhysicsActor& a, BodyShape built);
    void applyBodySettings(PhysicsActor& a);
    void createSingle(Collider& c, RigidBody* owner);
    void reshapeSingle(PhysicsActor& a);
    void placeSingle(PhysicsActor& a);
    // Puts a static or trigger actor into the world, with what it may touch.
    void addSingle(PhysicsActor& a);
    // Brings a single-collider actor to its collider's transform, rebuilt if the scale changed.
    void follow(PhysicsActor& a);
    // A trigger of no body or a static collider: follows its transform if it changed.
    void syncSingle(PhysicsActor& a);
    // Takes an actor out of the world and out of the lists (what leaving has in common).
    void retire(PhysicsActor& a);
    // Actors of components that leave are parked, Bullet object and shape kept, so pooled
    // objects come back without allocating. A parked actor of the wrong kind is freed.
    PhysicsActor& takeActor(PhysicsActor*& parked, PhysicsActor::Kind kind);
    void park(PhysicsActor& a, PhysicsActor*& slot);
    void freeParked(PhysicsActor*& parked);
    void freeActor(PhysicsActor& a);
    void makeSingleShape(PhysicsActor& a, const Collider& c);
    void wakeTouching(const btCollisionObject& object);
    RigidBody* findOwner(const Collider& c) const;
    float rayReach(const glm::vec3& origin) const;
    // Hits of a ray on colliders in the mask, nearest first.
    void rayHits(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                 std::vector<RaycastHit>& out);

    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<ReservedDispatcher> dispatcher_;
    // The broadphase's table of overlapping pairs, which the broadphase does not own.
    std::unique_ptr<btHashedOverlappingPairCache> pairs_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<ReservedSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<BroadphaseFilter> filter_;
    std::unique_ptr<ContactReporter> reporter_;

    ShapeCache shapes_;
    std::vector<std::unique_ptr<PhysicsActor>> actors_;
    std::vector<PhysicsActor*> bodies_;
    std::vector<PhysicsActor*> statics_;
    std::vector<PhysicsActor*> triggers_;
    std::vector<RigidBody*> dirtyBodies_;
    std::vector<Collider*> dirtyColliders_;
    std::vector<RigidBody*> bodyBatch_;
    std::vector<Collider*> colliderBatch_;
    std::vector<Collider*> toPlace_;
    std::vector<Collider*> found_;
    std::vector<RigidBody*> foundBodies_;
    std::vector<PhysicsActor*> rayCandidates_;
    std::vector<RaycastHit> rayFound_;
    MaterialTable materials_;
    std::uint64_t lastSerial_ = 0;
};

} // namespace platform
