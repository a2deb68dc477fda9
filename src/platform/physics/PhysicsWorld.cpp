/*
 * Sets up and tears down the Bullet world, queues changes to its components and runs the fixed
 * step. bodyChanged and colliderChanged only note a component in a dirty list, and flush later
 * applies the whole batch in a fixed order: leaving colliders, leaving bodies, new bodies, placed
 * colliders, rebuilt bodies. Steps, queries and forgetObject all flush before they go on, so they
 * work on the current set of actors. Body settings and gravity skip the queue and act at once.
 */
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/Object.h"
#include "platform/physics/BroadphaseFilter.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/BulletMemory.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactReporter.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/ReservedDispatcher.h"
#include "platform/physics/ReservedSolver.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/UnheardTriggers.h"

namespace platform {

// Members are built in the order the class declares them, which matters here: the dispatcher needs
// the configuration, the broadphase needs the pair cache and the world needs them all.
PhysicsWorld::PhysicsWorld(Engine& engine)
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<ReservedDispatcher>(config_.get())),
      pairs_(std::make_unique<btHashedOverlappingPairCache>()),
      broadphase_(std::make_unique<btDbvtBroadphase>(pairs_.get())),
      solver_(std::make_unique<ReservedSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())),
      filter_(std::make_unique<BroadphaseFilter>()),
      reporter_(std::make_unique<ContactReporter>(engine)) {
    world_->setGravity(toBt(gravity_));
    // Static colliders sleep; they are updated by hand when their objects move.
    world_->setForceUpdateAllAabbs(false);
    // The cache asks the filter when a pair is about to be added, so the filter is set before the
    // first object joins.
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    dispatcher_->setNearCallback(&unheard_triggers::nearCallback);
    installMaterialCombine();
    // The changed bodies of a frame, swapped with the batch being flushed: room for a level's
    // traffic, so steady play does not grow them.
    dirtyBodies_.reserve(64);
    bodyBatch_.reserve(64);
    // Colliders coming and going with the traffic, a few a vehicle.
    for (auto* colliders : {&dirtyColliders_, &colliderBatch_, &toPlace_})
        colliders->reserve(256);
    // Links in Bullet's block pool, which was set up before main.
    static_cast<void>(bullet_memory::installed());
}

// The actors are declared after the world and so would be freed before it. Their objects are taken
// out first, or the world's own destructor would walk over freed ones.
PhysicsWorld::~PhysicsWorld() {
    for (const auto& a : actors_)
        if (a->inWorld)
            world_->removeCollisionObject(a->object.get());
    actors_.clear();
}

// The flag keeps a body in the list once, however often it changes before the next flush. The list
// holds plain pointers, so a queued body must be flushed before it is freed.
void PhysicsWorld::bodyChanged(RigidBody& body) {
    if (!body.queued_) {
        body.queued_ = true;
        dirtyBodies_.push_back(&body);
    }
}

void PhysicsWorld::colliderChanged(Collider& collider) {
    if (!collider.queued_) {
        collider.queued_ = true;
        dirtyColliders_.push_back(&collider);
    }
}

void PhysicsWorld::bodySettingsChanged(RigidBody& body) {
    // A body that has not joined yet has no Bullet body to apply settings to.
    if (body.actor_ && body.actor_->rigidBody())
        applyBodySettings(*body.actor_);
}

void PhysicsWorld::setGravity(const glm::vec3& gravity) {
    gravity_ = gravity;
    // Bullet only hands the new gravity to awake bodies.
    for (PhysicsActor* a : bodies_)
        if (btRigidBody* rb = a->rigidBody(); rb && !a->body->isKinematic())
            rb->activate(true);
    // Must follow the loop above: a body still asleep at this point would keep its old gravity.
    world_->setGravity(toBt(gravity));
}

PhysicsMaterial& PhysicsWorld::material(const std::string& name) {
    PhysicsMaterial starting;
    starting.name = name;
    return material(starting);
}

PhysicsMaterial& PhysicsWorld::material(const PhysicsMaterial& starting) {
    return materials_.material(starting);
}

void PhysicsWorld::passOnMaterialChanges() {
    // takeChanges counts the new values as taken, so they have to be copied to the actors in this
    // same call.
    if (materials_.takeChanges())
        for (const auto& a : actors_)
            if (a->inWorld)
                takeMaterial(*a);
}

std::size_t PhysicsWorld::collisionObjectCount() {
    flush();
    return static_cast<std::size_t>(world_->getNumCollisionObjects());
}

void PhysicsWorld::step(float dt) {
    flush();
    prepareStep(dt);
    // With 0 as the second argument Bullet takes one step of the full dt and saves up no time
    // between calls.
    world_->stepSimulation(dt, 0, dt);
    writeBack();
    reporter_->collect(*dispatcher_);
    reporter_->deliver();
}

// Makes the object's components leave, flushes, and only then frees their parked actors, since
// leaving is what parks an actor for reuse.
void PhysicsWorld::forgetObject(Object& object) {
    for (const auto& component : object.components()) {
        if (auto* b = dynamic_cast<RigidBody*>(component.get()); b && (b->actor_ || b->wanted_)) {
            b->wanted_ = false;
            bodyChanged(*b);
        } else if (auto* c = dynamic_cast<Collider*>(component.get());
                   c && (c->actor_ || c->wanted_)) {
            c->wanted_ = false;
            colliderChanged(*c);
        }
    }
    flush();
    for (const auto& component : object.components()) {
        if (auto* b = dynamic_cast<RigidBody*>(component.get()))
            freeParked(b->parked_);
        else if (auto* c = dynamic_cast<Collider*>(component.get()))
            freeParked(c->parked_);
    }
    // Comes last because the flush may still have exits to report for this object's colliders.
    reporter_->forgetObject(object);
}

void PhysicsWorld::flush() {
    if (dirtyBodies_.empty() && dirtyColliders_.empty())
        return;
    // The batch lists are empty here, so the swap leaves empty dirty lists that can take changes
    // made during the flush.
    bodyBatch_.swap(dirtyBodies_);
    colliderBatch_.swap(dirtyColliders_);
    // Flags are reset before any work, so a component that changes again meanwhile is queued anew.
    for (RigidBody* b : bodyBatch_)
        b->queued_ = false;
    for (Collider* c : colliderBatch_)
        c->queued_ = false;
    // Leaving colliders go first, so the exits they owe are taken before their bodies go.
    for (Collider* c : colliderBatch_)
        if (c->actor_ && (!c->wanted_ || c->reshape_))
            detach(*c, !c->wanted_);
    for (RigidBody* b : bodyBatch_)
        if (b->actor_ && !b->wanted_)
            destroyBody(*b);
    // A body that joined and left within one batch has no actor and is not wanted, so nothing is
    // made for it. One that left and came back keeps its actor.
    for (RigidBody* b : bodyBatch_) {
        if (!b->wanted_)
            continue;
        if (!b->actor_)
            createBody(*b);
        else if (b->rebuild_)
            b->actor_->rebuild = true;
        b->rebuild_ = false;
    }
    // Colliders are placed once bodies have come and gone, so that each can find its present
    // owner.
    for (Collider* c : colliderBatch_)
        if (c->wanted_)
            toPlace_.push_back(c);
    // Walks by index and rereads the size, so the loop stays valid if the list grows while
    // placing.
    for (std::size_t i = 0; i < toPlace_.size(); ++i)
        place(*toPlace_[i]);
    toPlace_.clear();
    // Rebuilds wait until all colliders are placed, so this loop shapes a body once however many
    // of them changed.
    for (PhysicsActor* a : bodies_)
        if (a->rebuild)
            rebuildBody(*a);
    bodyBatch_.clear();
    colliderBatch_.clear();
}

} // namespace platform
