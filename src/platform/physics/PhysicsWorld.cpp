#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/BulletMemory.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactReporter.h"
#include "platform/physics/OffsetProduct.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/RigidBody.h"

namespace platform {

namespace {
// Bodies slower than this (metres, radians per second) for two seconds fall asleep.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
constexpr std::uint64_t kUnknownVersion = ~std::uint64_t{0};

// Drag scales the velocity by 1 - drag × dt each step; Bullet's damping d scales it by
// (1 - d)^dt, so d is chosen to give the same factor over one fixed step.
float bulletDamping(float drag) {
    const float perStep = std::max(0.0f, 1.0f - drag * Time::kFixedStep);
    return 1.0f - std::pow(perStep, 1.0f / Time::kFixedStep);
}

btTransform objectPose(const Transform& t) {
    return toBt(t.position(), t.rotation());
}

btTransform colliderPose(const Collider& c) {
    return toBt(c.worldCenter(), c.transform().rotation());
}

bool inMask(const Collider& c, std::uint32_t mask) {
    return (mask & (1u << static_cast<unsigned>(c.object().layer()))) != 0;
}

// Touching colliders use the average of their materials. An actor whose colliders share one
// material carries its values on its Bullet object, combined where Bullet makes each contact
// point; a body whose colliders differ is flagged for the per-point callback, which looks up the
// colliders Bullet touched. Objects of no actor (query probes, other worlds) keep Bullet's rule.
btScalar combinedFriction(const btCollisionObject* o0, const btCollisionObject* o1) {
    if (!o0->getUserPointer() || !o1->getUserPointer())
        return btManifoldResult::calculateCombinedFriction(o0, o1);
    return 0.5f * (o0->getFriction() + o1->getFriction());
}

btScalar combinedRestitution(const btCollisionObject* o0, const btCollisionObject* o1) {
    if (!o0->getUserPointer() || !o1->getUserPointer())
        return btManifoldResult::calculateCombinedRestitution(o0, o1);
    return 0.5f * (o0->getRestitution() + o1->getRestitution());
}

// Gives an actor's Bullet object the values of the material its colliders share.
void takeMaterial(PhysicsActor& a) {
    if (!a.material)
        return;
    a.object->setFriction(a.material->friction);
    a.object->setRestitution(a.material->bounciness);
}

bool combineColliderMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                              const btCollisionObjectWrapper* w1, int, int i1) {
    const PhysicsActor* a0 = PhysicsActor::of(w0->getCollisionObject());
    const PhysicsActor* a1 = PhysicsActor::of(w1->getCollisionObject());
    const Collider* c0 = a0 ? a0->colliderAt(i0) : nullptr;
    const Collider* c1 = a1 ? a1->colliderAt(i1) : nullptr;
    if (!c0 || !c1)
        return false;
    cp.m_combinedFriction = 0.5f * (c0->material().friction + c1->material().friction);
    cp.m_combinedRestitution = 0.5f * (c0->material().bounciness + c1->material().bounciness);
    return true;
}

// Bullet's combine hooks are process-wide; every world installs the same ones, once.
void installMaterialCombine() {
    static const bool installed = [] {
        gCalculateCombinedFrictionCallback = combinedFriction;
        gCalculateCombinedRestitutionCallback = combinedRestitution;
        gContactAddedCallback = combineColliderMaterials;
        return true;
    }();
    (void)installed;
}

// The one material of all the colliders, or nullptr when they differ.
const PhysicsMaterial* sharedMaterial(const std::vector<Collider*>& colliders) {
    if (colliders.empty())
        return nullptr;
    const PhysicsMaterial* first = &colliders.front()->material();
    for (const Collider* c : colliders)
        if (&c->material() != first)
            return nullptr;
    return first;
}

// A transform's version seen from a body's object: it changes only when the transform moves
// on the body, not when the body moves.
std::uint64_t versionOnBody(const Transform& own, const Transform& body) {
    return own.version() - body.version();
}

// A candidate for a query: body compounds are let through and filtered per child collider.
bool queryCandidate(const btBroadphaseProxy* proxy, std::uint32_t mask) {
    const PhysicsActor* a =
        PhysicsActor::of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!a || a->colliders.empty())
        return false;
    return a->kind == PhysicsActor::Kind::Body || inMask(*a->colliders.front(), mask);
}

// Every actor whose bounds the ray crosses, from the broadphase alone.
class RayCandidates : public btBroadphaseRayCallback {
public:
    RayCandidates(const btVector3& from, const btVector3& to, std::vector<PhysicsActor*>& out)
        : out_(out) {
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (PhysicsActor* a =
                PhysicsActor::of(static_cast<const btCollisionObject*>(proxy->m_clientObject)))
            out_.push_back(a);
        return true;
    }

private:
    std::vector<PhysicsActor*>& out_;
};

class OverlapCollector : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCollector(const btCollisionObject& probe, std::uint32_t mask,
                     std::vector<Collider*>& out)
        : probe_(probe), mask_(mask), out_(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return queryCandidate(proxy, mask_);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > 0.0f)
            return 0.0f;
        const bool probeFirst = w0->getCollisionObject() == &probe_;
        const PhysicsActor* a = PhysicsActor::of((probeFirst ? w1 : w0)->getCollisionObject());
        Collider* c = a ? a->colliderAt(probeFirst ? i1 : i0) : nullptr;
        if (c && inMask(*c, mask_))
            out_.push_back(c);
        return 0.0f;
    }

private:
    const btCollisionObject& probe_;
    std::uint32_t mask_;
    std::vector<Collider*>& out_;
};

// Bullet turns torque into spin through the world inertia after masking the torque, so on a
// tilted body a frozen axis would still turn a little; the spin is masked instead. It is added
// before the step's damping, hence divided by it.
void spinFromTorque(btRigidBody& rb, float dt) {
    const btVector3 spin =
        rb.getInvInertiaTensorWorld() * rb.getTotalTorque() * rb.getAngularFactor() * dt;
    const float damping = std::pow(1.0f - rb.getAngularDamping(), dt);
    const btVector3 force = rb.getTotalForce();
    rb.clearForces();
    rb.applyCentralForce(force);
    rb.setAngularVelocity(rb.getAngularVelocity() + (damping > 0.0f ? spin / damping : spin));
}

// Makes a Bullet object as new in the storage it already has (or allocates it the first time),
// so a returning actor starts exactly as a new one would, without a heap allocation.
template <class T, class... Args>
T& renew(std::unique_ptr<btCollisionObject>& object, Args&&... args) {
    if (!object) {
        object.reset(new T(std::forward<Args>(args)...));
        return static_cast<T&>(*object);
    }
    T* old = static_cast<T*>(object.get());
    old->~T();
    return *::new (static_cast<void*>(old)) T(std::forward<Args>(args)...);
}

// Whether a RigidBody sits on the object or a parent, live or not.
bool hasBodyAbove(const Object& object) {
    for (const Object* o = &object; o; o = o->parent())
        if (o->getComponent<RigidBody>())
            return true;
    return false;
}

bool sameBits(float x, float y) {
    return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
}

template <class T> void eraseValue(std::vector<T>& v, const T& value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

// What may touch what, kept in the group and mask of each actor's broadphase proxy, so that the
// broadphase decides most pairs from the proxies alone, as Bullet's own filter does, without
// looking up the actors behind them. Each mask also holds Bullet's default group, which
// objects of no actor carry.
constexpr int kDynamicBody = 1 << 6;
constexpr int kKinematicBody = 1 << 7;
constexpr int kStaticCollider = 1 << 8;
constexpr int kFreeTrigger = 1 << 9;
constexpr int kRidingTrigger = 1 << 10;

struct FilterBits {
    int group;
    int mask;
};

// Parts of one body never meet; without a body on either side nothing is reported, as static
// things do not move into each other, and a kinematic body touches only dynamic ones and
// triggers. Left to the actors: a trigger riding on a body against that body or another trigger
// riding on it.
FilterBits filterBits(const PhysicsActor& a) {
    constexpr int kDefault = btBroadphaseProxy::DefaultFilter;
    switch (a.kind) {
    case PhysicsActor::Kind::Body:
        return a.kinematic
                   ? FilterBits{kKinematicBody,
                                kDefault | kDynamicBody | kFreeTrigger | kRidingTrigger}
                   : FilterBits{kDynamicBody, kDefault | kDynamicBody | kKinematicBody |
                                                  kStaticCollider | kFreeTrigger | kRidingTrigger};
    case PhysicsActor::Kind::Static:
        return {kStaticCollider, kDefault | kDynamicBody | kRidingTrigger};
    case PhysicsActor::Kind::Trigger:
        break;
    }
    return a.body ? FilterBits{kRidingTrigger, kDefault | kDynamicBody | kKinematicBody |
                                                   kStaticCollider | kFreeTrigger | kRidingTrigger}
                  : FilterBits{kFreeTrigger,
                               kDefault | kDynamicBody | kKinematicBody | kRidingTrigger};
}
} // namespace

// Decides which pairs Bullet looks at, so parts of one body and static pairs cost nothing.
class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        if (!((p0->m_collisionFilterGroup | p1->m_collisionFilterGroup) & kRidingTrigger))
            return true;
        // A riding trigger is in the pair: only the parts of one body are kept apart.
        const PhysicsActor* a =
            PhysicsActor::of(static_cast<btCollisionObject*>(p0->m_clientObject));
        const PhysicsActor* b =
            PhysicsActor::of(static_cast<btCollisionObject*>(p1->m_clientObject));
        return !a || !b || a->body != b->body;
    }
};

namespace {
// Bullet grows its table of overlapping pairs only as pairs come, so a level's busiest moment
// (traffic held at the railway crossing) would still grow it in play. It is grown ahead instead,
// by making pairs among stand-in proxies and taking them away again, the newest first: the pairs
// already there keep their places, and the table its size.
void growPairTable(btHashedOverlappingPairCache& table, int pairs) {
    const int needed = pairs - table.getNumOverlappingPairs();
    if (needed <= 0 || table.getOverlappingPairArray().capacity() >= pairs)
        return;
    int n = 2;
    while (n * (n - 1) / 2 < needed)
        ++n;
    std::vector<btBroadphaseProxy> standIns(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        btBroadphaseProxy& p = standIns[static_cast<std::size_t>(i)];
        // Far above the ids the broadphase gives, which count up from 1.
        p.m_uniqueId = (1 << 30) + i;
        // Objects of no actor, to the pair filter: let through without a look at actors.
        p.m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
        p.m_collisionFilterMask = btBroadphaseProxy::DefaultFilter;
    }
    std::vector<std::pair<int, int>> made;
    for (int i = 0; i < n && static_cast<int>(made.size()) < needed; ++i)
        for (int j = i + 1; j < n && static_cast<int>(made.size()) < needed; ++j)
            if (table.addOverlappingPair(&standIns[static_cast<std::size_t>(i)],
                                         &standIns[static_cast<std::size_t>(j)]))
                made.emplace_back(i, j);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        table.removeOverlappingPair(&standIns[static_cast<std::size_t>(it->first)],
                                    &standIns[static_cast<std::size_t>(it->second)], nullptr);
}
} // namespace

// Bullet's solver, with room made ahead for the bodies it will be handed, so a level's play does
// not grow its lists.
class PhysicsWorld::Solver : public btSequentialImpulseConstraintSolver {
public:
    // Each step lists the bodies being solved and one fixed body for the static things, and a
    // row (and a friction row) for each contact point: a body resting on the road has four, and
    // a few more where traffic touches.
    void makeRoomForBodies(int bodies) {
        constexpr int kPointsPerBody = 8;
        const int points = bodies * kPointsPerBody;
        m_tmpSolverBodyPool.reserve(bodies + 1);
        m_tmpSolverContactConstraintPool.reserve(points);
        m_tmpSolverContactFrictionConstraintPool.reserve(points);
        m_orderTmpConstraintPool.reserve(points);
        m_orderFrictionConstraintPool.reserve(points);
    }
};

PhysicsWorld::PhysicsWorld(Engine& engine)
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      pairs_(std::make_unique<btHashedOverlappingPairCache>()),
      broadphase_(std::make_unique<btDbvtBroadphase>(pairs_.get())),
      solver_(std::make_unique<Solver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())),
      filter_(std::make_unique<PairFilter>()),
      reporter_(std::make_unique<ContactReporter>(engine)) {
    world_->setGravity(toBt(gravity_));
    // Static colliders sleep; they are updated by hand when their objects move.
    world_->setForceUpdateAllAabbs(false);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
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

PhysicsWorld::~PhysicsWorld() {
    for (const auto& a : actors_)
        if (a->inWorld)
            world_->removeCollisionObject(a->object.get());
    actors_.clear();
}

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
    if (body.actor_ && body.actor_->rigidBody())
        applyBodySettings(*body.actor_);
}

void PhysicsWorld::setGravity(const glm::vec3& gravity) {
    gravity_ = gravity;
    // Bullet only hands the new gravity to awake bodies.
    for (PhysicsActor* a : bodies_)
        if (btRigidBody* rb = a->rigidBody(); rb && !a->body->isKinematic())
            rb->activate(true);
    world_->setGravity(toBt(gravity));
}

PhysicsMaterial& PhysicsWorld::material(const std::string& name) {
    PhysicsMaterial starting;
    starting.name = name;
    return material(starting);
}

PhysicsMaterial& PhysicsWorld::material(const PhysicsMaterial& starting) {
    SharedMaterial& slot = materials_[starting.name];
    if (!slot.values) {
        slot.values = std::make_unique<PhysicsMaterial>(starting);
        slot.takenFriction = starting.friction;
        slot.takenBounciness = starting.bounciness;
    }
    return *slot.values;
}

void PhysicsWorld::passOnMaterialChanges() {
    bool changed = false;
    for (auto& [name, shared] : materials_) {
        const PhysicsMaterial& m = *shared.values;
        if (sameBits(m.friction, shared.takenFriction) &&
            sameBits(m.bounciness, shared.takenBounciness))
            continue;
        shared.takenFriction = m.friction;
        shared.takenBounciness = m.bounciness;
        changed = true;
    }
    if (changed)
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
    world_->stepSimulation(dt, 0, dt);
    writeBack();
    reporter_->collect(*dispatcher_);
    reporter_->deliver();
}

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
    reporter_->forgetObject(object);
}

void PhysicsWorld::flush() {
    if (dirtyBodies_.empty() && dirtyColliders_.empty())
        return;
    bodyBatch_.swap(dirtyBodies_);
    colliderBatch_.swap(dirtyColliders_);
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
    for (RigidBody* b : bodyBatch_) {
        if (!b->wanted_)
            continue;
        if (!b->actor_)
            createBody(*b);
        else if (b->rebuild_)
            b->actor_->rebuild = true;
        b->rebuild_ = false;
    }
    for (Collider* c : colliderBatch_)
        if (c->wanted_)
            toPlace_.push_back(c);
    for (std::size_t i = 0; i < toPlace_.size(); ++i)
        place(*toPlace_[i]);
    toPlace_.clear();
    for (PhysicsActor* a : bodies_)
        if (a->rebuild)
            rebuildBody(*a);
    bodyBatch_.clear();
    colliderBatch_.clear();
}

RigidBody* PhysicsWorld::findOwner(const Collider& c) const {
    for (const Object* o = &c.object(); o; o = o->parent())
        for (const auto& component : o->components())
            if (auto* b = dynamic_cast<RigidBody*>(component.get()); b && b->wanted_)
                return b;
    return nullptr;
}

void PhysicsWorld::place(Collider& c) {
    if (!c.wanted_)
        return;
    RigidBody* owner = findOwner(c);
    if (c.actor_) {
        const PhysicsActor& a = *c.actor_;
        const bool right = c.trigger_ ? a.kind == PhysicsActor::Kind::Trigger && a.body == owner
                           : owner    ? a.kind == PhysicsActor::Kind::Body && a.body == owner
                                      : a.kind == PhysicsActor::Kind::Static;
        if (right && !c.reshape_)
            return;
        detach(c, false);
    }
    c.reshape_ = false;
    if (c.serial_ == 0)
        c.serial_ = ++lastSerial_;
    c.shared_ = c.material_.name.empty() ? nullptr : &material(c.material_);
    if (!c.trigger_ && owner) {
        if (!owner->actor_)
            createBody(*owner);
        PhysicsActor& body = *owner->actor_;
        body.colliders.push_back(&c);
        body.rebuild = true;
        c.actor_ = &body;
        return;
    }
    createSingle(c, c.trigger_ ? owner : nullptr);
}

void PhysicsWorld::detach(Collider& c, bool leaving) {
    PhysicsActor& a = *c.actor_;
    if (leaving) {
        reporter_->colliderLeft(c);
        c.serial_ = 0;
    }
    c.actor_ = nullptr;
    if (a.kind == PhysicsActor::Kind::Body) {
        eraseValue(a.colliders, &c);
        a.rebuild = true;
    } else {
        park(a, c.parked_);
    }
}

PhysicsActor& PhysicsWorld::takeActor(PhysicsActor*& parked, PhysicsActor::Kind kind) {
    // A new serial either way: serials order the reports, and a returning actor is a new one.
    const std::uint64_t serial = ++lastSerial_;
    if (parked && parked->kind == kind) {
        PhysicsActor& a = *parked;
        parked = nullptr;
        a.serial = serial;
        a.parked = false;
        a.returning = true;
        a.colliders.clear();
        a.triggers.clear();
        a.velocityBeforeStep = glm::vec3(0.0f);
        a.awakeBeforeStep = false;
        a.rebuild = false;
        return a;
    }
    freeParked(parked);
    actors_.push_back(std::make_unique<PhysicsActor>(kind, serial));
    return *actors_.back();
}

void PhysicsWorld::park(PhysicsActor& a, PhysicsActor*& slot) {
    TAPSTOP_ASSERT(slot == nullptr, "a component with two parked physics actors");
    retire(a);
    a.parked = true;
    slot = &a;
}

void PhysicsWorld::freeParked(PhysicsActor*& parked) {
    if (!parked)
        return;
    freeActor(*parked);
    parked = nullptr;
}

void PhysicsWorld::freeActor(PhysicsActor& a) {
    actors_.erase(
        std::find_if(actors_.begin(), actors_.end(),
                     [&](const std::unique_ptr<PhysicsActor>& p) { return p.get() == &a; }));
}

void PhysicsWorld::prepare(const Object& root) {
    // Made with its Bullet object's storage, which its first activation builds in place.
    auto makeParked = [&](PhysicsActor::Kind kind, PhysicsActor*& slot) -> PhysicsActor& {
        actors_.push_back(std::make_unique<PhysicsActor>(kind, 0));
        PhysicsActor& a = *actors_.back();
        if (kind == PhysicsActor::Kind::Body)
            a.object = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, nullptr));
        else
            a.object = std::make_unique<btCollisionObject>();
        a.parked = true;
        slot = &a;
        return a;
    };
    foundBodies_.clear();
    root.collectInChildren<RigidBody>(foundBodies_, true);
    for (RigidBody* b : foundBodies_) {
        if (b->actor_ || b->parked_)
            continue;
        found_.clear();
        b->object().collectInChildren<Collider>(found_, true);
        PhysicsActor& a = makeParked(PhysicsActor::Kind::Body, b->parked_);
        a.colliders.reserve(found_.size());
        a.childVersions.reserve(found_.size());
        a.triggers.reserve(found_.size());
    }
    found_.clear();
    root.collectInChildren<Collider>(found_, true);
    for (Collider* c : found_) {
        // A solid collider under a body joins the body's actor and needs none of its own.
        if (c->actor_ || c->parked_ || (!c->trigger_ && hasBodyAbove(c->object())))
            continue;
        makeParked(c->trigger_ ? PhysicsActor::Kind::Trigger : PhysicsActor::Kind::Static,
                   c->parked_)
            .colliders.reserve(1);
    }
    // The lists have room for every actor there is, so activating the copies grows none of them.
    std::size_t counts[3] = {0, 0, 0};
    for (const auto& a : actors_)
        ++counts[static_cast<int>(a->kind)];
    bodies_.reserve(counts[static_cast<int>(PhysicsActor::Kind::Body)]);
    solver_->makeRoomForBodies(
        static_cast<int>(counts[static_cast<int>(PhysicsActor::Kind::Body)]));
    // A level's overlapping pairs stay below the number of its actors; twice that is room.
    growPairTable(*pairs_, static_cast<int>(2 * actors_.size()));
    statics_.reserve(counts[static_cast<int>(PhysicsActor::Kind::Static)]);
    triggers_.reserve(counts[static_cast<int>(PhysicsActor::Kind::Trigger)]);
}

void PhysicsWorld::createBody(RigidBody& b) {
    PhysicsActor& actor = takeActor(b.parked_, PhysicsActor::Kind::Body);
    actor.body = &b;
    actor.transform = &b.transform();
    actor.rebuild = true;
    b.actor_ = &actor;
    bodies_.push_back(&actor);
    // Colliders already in the world below this body now move with it.
    found_.clear();
    b.object().collectInChildren<Collider>(found_, false);
    for (Collider* c : found_)
        if (c->wanted_)
            toPlace_.push_back(c);
}

void PhysicsWorld::destroyBody(RigidBody& b) {
    PhysicsActor& a = *b.actor_;
    if (const btRigidBody* rb = a.rigidBody()) {
        b.velocity_ = toGlm(rb->getLinearVelocity());
        b.angularVelocity_ = toGlm(rb->getAngularVelocity());
    }
    for (Collider* c : a.colliders) {
        c->actor_ = nullptr;
        toPlace_.push_back(c);
    }
    a.colliders.clear();
    // The riding triggers stay in the world on their own; they are placed again as free ones.
    for (PhysicsActor* t : a.triggers) {
        Collider* c = t->colliders.front();
        c->actor_ = nullptr;
        t->body = nullptr;
        toPlace_.push_back(c);
        park(*t, c->parked_);
    }
    a.triggers.clear();
    b.actor_ = nullptr;
    park(a, b.parked_);
}

PhysicsWorld::BodyShape PhysicsWorld::buildBodyShape(PhysicsActor& a) {
    const RigidBody& b = *a.body;
    const btTransform toObject = objectPose(b.transform()).inverse();
    const std::size_t n = a.colliders.size();
    const float mass = b.kinematic_ ? 0.0f : b.mass_;
    BodyShape out;
    if (n == 0) {
        // A body without colliders still moves, as a point with unit inertia.
        out.shape = std::make_unique<btEmptyShape>();
        out.inertia = btVector3(1, 1, 1);
        a.setShapeSource(nullptr, glm::vec3(0.0f));
    } else if (n == 1) {
        const Collider& c = *a.colliders.front();
        const glm::vec3 scale = c.transform().lossyScale();
        // A shape depends on the collider's dimensions and scale alone, so it is kept when
        // those are as they were; the pose-dependent offset is worked out afresh.
        out.shape =
            a.shapeMadeFrom(c, scale) ? std::move(a.shape) : shapes_.share(c.makeShape(scale));
        a.setShapeSource(&c, scale);
        out.offset = toObject * colliderPose(c);
        out.shape->calculateLocalInertia(mass, out.inertia);
    } else {
        // The centre of mass and inertia come from the shapes, with mass spread by volume.
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(n));
        std::vector<btScalar> masses(n);
        float total = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            const Collider& c = *a.colliders[i];
            const glm::vec3 scale = c.transform().lossyScale();
            out.children.push_back(c.makeShape(scale));
            compound->addChildShape(toObject * colliderPose(c), out.children.back().get());
            masses[i] = c.volume(scale);
            total += masses[i];
        }
        for (std::size_t i = 0; i < n; ++i)
            masses[i] = total > 0.0f ? mass * masses[i] / total : mass / static_cast<float>(n);
        btTransform principal;
        compound->calculatePrincipalAxisTransform(masses.data(), principal, out.inertia);
        const btTransform fromPrincipal = principal.inverse();
        for (int i = 0; i < static_cast<int>(n); ++i)
            compound->updateChildTransform(i, fromPrincipal * compound->getChildTransform(i),
                                           false);
        compound->recalculateLocalAabb();
        a.setShapeSource(nullptr, glm::vec3(0.0f));
        out.offset = principal;
        out.shape = std::move(compound);
    }
    if (b.kinematic_)
        out.inertia.setZero();
    return out;
}

void PhysicsWorld::rebuildBody(PhysicsActor& a) {
    if (btRigidBody* rb = a.rigidBody(); rb && a.inWorld) {
        wakeTouching(*rb);
        world_->removeRigidBody(rb);
        a.inWorld = false;
    }
    setUpBody(a, buildBodyShape(a));
}

void PhysicsWorld::setUpBody(PhysicsActor& a, BodyShape built) {
    RigidBody& b = *a.body;
    const Transform& t = b.transform();
    const float mass = b.kinematic_ ? 0.0f : b.mass_;
    btRigidBody* rb = a.rigidBody();
    const bool fresh = rb == nullptr || a.returning;
    if (fresh) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, built.shape.get(),
                                                      built.inertia);
        rb = &renew<btRigidBody>(a.object, info);
        a.tagObject();
        a.returning = false;
        a.simulated = rb;
    } else {
        rb->setCollisionShape(built.shape.get());
        rb->setMassProps(mass, built.inertia);
    }
    a.shape = std::move(built.shape);
    a.childShapes = std::move(built.children);
    a.offset = built.offset;
    a.offsetInverse = built.offset.inverse();
    a.offsetUnturned = isIdentityBasis(a.offset.getBasis());
    a.kinematic = b.kinematic_;
    a.material = sharedMaterial(a.colliders);
    takeMaterial(a);
    int flags = rb->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    if (!a.material)
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic_)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
    rb->forceActivationState(b.kinematic_ ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    rb->setDeactivationTime(0.0f);
    const btTransform bodyPose = timesOffset(objectPose(t), a.offset, a.offsetUnturned);
    rb->setWorldTransform(bodyPose);
    // A kinematic body's velocity comes from its last pose; a fresh one starts at rest.
    if (fresh || !b.kinematic_)
        rb->setInterpolationWorldTransform(bodyPose);
    rb->updateInertiaTensor();
    applyBodySettings(a);
    const FilterBits bits = filterBits(a);
    world_->addRigidBody(rb, bits.group, bits.mask);
    a.inWorld = true;
    if (fresh) {
        rb->setLinearVelocity(toBt(b.velocity_ * freeLinearAxes(b.constraints_)));
        rb->setAngularVelocity(toBt(b.angularVelocity_ * freeAngularAxes(b.constraints_)));
        rb->setInterpolationLinearVelocity(rb->getLinearVelocity());
        rb->setInterpolationAngularVelocity(rb->getAngularVelocity());
        rb->applyCentralForce(toBt(b.pendingForce_));
        rb->applyTorque(toBt(b.pendingTorque_));
        b.pendingForce_ = glm::vec3(0.0f);
        b.pendingTorque_ = glm::vec3(0.0f);
    }
    a.version = t.version();
    a.scale = t.lossyScale();
    a.childVersions.resize(a.colliders.size());
    a.collidersOnChildren = false;
    for (std::size_t i = 0; i < a.colliders.size(); ++i) {
        a.childVersions[i] = versionOnBody(a.colliders[i]->transform(), t);
        a.collidersOnChildren |= &a.colliders[i]->object() != &b.object();
    }
    // Triggers riding on the body look at their offset and scale again.
    for (PhysicsActor* trigger : a.triggers)
        trigger->version = kUnknownVersion;
    a.rebuild = false;
}

void PhysicsWorld::applyBodySettings(PhysicsActor& a) {
    const RigidBody& b = *a.body;
    btRigidBody* rb = a.rigidBody();
    const btVector3 linear = toBt(freeLinearAxes(b.constraints_));
    const btVector3 angular = toBt(freeAngularAxes(b.constraints_));
    a.constrained = any(b.constraints_);
    a.rotationFrozen = any(b.constraints_ & Freeze::Rotation);
    rb->setLinearFactor(linear);
    rb->setAngularFactor(angular);
    rb->setLinearVelocity(rb->getLinearVelocity() * linear);
    rb->setAngularVelocity(rb->getAngularVelocity() * angular);
    rb->setDamping(bulletDamping(b.drag_), bulletDamping(b.angularDrag_));
    rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
    // No gyroscopic term: it would turn bodies about axes their constraints freeze.
    rb->setFlags(b.useGravity_ ? 0 : BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(b.useGravity_ ? toBt(gravity_) : btVector3(0, 0, 0));
    rb->activate();
}

void PhysicsWorld::createSingle(Collider& c, RigidBody* owner) {
    const bool trigger = c.trigger_;
    PhysicsActor& a =
        takeActor(c.parked_, trigger ? PhysicsActor::Kind::Trigger : PhysicsActor::Kind::Static);
    a.colliders.push_back(&c);
    a.body = owner;
    a.material = &c.material();
    c.actor_ = &a;
    renew<btCollisionObject>(a.object);
    a.returning = false;
    a.tagObject();
    takeMaterial(a);
    a.scale = c.transform().lossyScale();
    if (!a.shapeMadeFrom(c, a.scale))
        makeSingleShape(a, c);
    a.object->setCollisionShape(a.shape.get());
    if (trigger) {
        a.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
        a.object->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        a.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        a.object->forceActivationState(ISLAND_SLEEPING);
    }
    placeSingle(a);
    addSingle(a);
    if (owner && owner->actor_)
        owner->actor_->triggers.push_back(&a);
    (trigger ? triggers_ : statics_).push_back(&a);
}

void PhysicsWorld::addSingle(PhysicsActor& a) {
    const FilterBits bits = filterBits(a);
    world_->addCollisionObject(a.object.get(), bits.group, bits.mask);
    a.inWorld = true;
}

void PhysicsWorld::makeSingleShape(PhysicsActor& a, const Collider& c) {
    a.shape = shapes_.share(c.makeShape(a.scale));
    a.setShapeSource(&c, a.scale);
}

void PhysicsWorld::placeSingle(PhysicsActor& a) {
    const Collider& c = *a.colliders.front();
    if (a.body) {
        const Transform& bodyTransform = a.body->transform();
        const btTransform bodyPose = objectPose(bodyTransform);
        a.offset = bodyPose.inverse() * colliderPose(c);
        a.version = versionOnBody(c.transform(), bodyTransform);
        a.object->setWorldTransform(bodyPose * a.offset);
    } else {
        a.version = c.transform().version();
        a.object->setWorldTransform(colliderPose(c));
    }
}

void PhysicsWorld::reshapeSingle(PhysicsActor& a) {
    const Collider& c = *a.colliders.front();
    if (a.inWorld)
        world_->removeCollisionObject(a.object.get());
    std::shared_ptr<btCollisionShape> old = std::move(a.shape);
    a.scale = c.transform().lossyScale();
    makeSingleShape(a, c);
    a.object->setCollisionShape(a.shape.get());
    placeSingle(a);
    addSingle(a);
}

void PhysicsWorld::retire(PhysicsActor& a) {
    if (a.inWorld) {
        if (!a.isTrigger())
            wakeTouching(*a.object);
        world_->removeCollisionObject(a.object.get());
        a.inWorld = false;
    }
    reporter_->actorLeft(a);
    if (a.kind == PhysicsActor::Kind::Trigger && a.body && a.body->actor_)
        eraseValue(a.body->actor_->triggers, &a);
    auto& list = a.kind == PhysicsActor::Kind::Body     ? bodies_
                 : a.kind == PhysicsActor::Kind::Static ? statics_
                                                        : triggers_;
    eraseValue(list, &a);
}

void PhysicsWorld::wakeTouching(const btCollisionObject& object) {
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        if (m->getBody0() == &object)
            const_cast<btCollisionObject*>(m->getBody1())->activate();
        else if (m->getBody1() == &object)
            const_cast<btCollisionObject*>(m->getBody0())->activate();
    }
}

bool PhysicsWorld::syncBody(PhysicsActor& a, bool forQuery) {
    const Transform& t = *a.transform;
    const std::uint64_t v = t.version();
    const bool moved = v != a.version;
    if (moved && t.lossyScale() != a.scale)
        a.rebuild = true;
    for (std::size_t k = 0; a.collidersOnChildren && k < a.colliders.size() && !a.rebuild; ++k) {
        const Collider& c = *a.colliders[k];
        if (&c.object() != &a.body->object() &&
            versionOnBody(c.transform(), t) != a.childVersions[k])
            a.rebuild = true;
    }
    if (a.rebuild) {
        rebuildBody(a);
        return true;
    }
    btRigidBody* rb = a.simulated;
    if (moved) {
        const btTransform pose = timesOffset(objectPose(t), a.offset, a.offsetUnturned);
        rb->setWorldTransform(pose);
        if (!a.kinematic) {
            rb->setInterpolationWorldTransform(pose);
            rb->activate(true);
        }
        a.version = v;
    }
    if (forQuery)
        world_->updateSingleAabb(rb);
    return false;
}

void PhysicsWorld::syncPoses(bool forQuery) {
    for (PhysicsActor* body : bodies_)
        syncBody(*body, forQuery);
    syncColliders(forQuery);
}

void PhysicsWorld::prepareStep(float dt) {
    passOnMaterialChanges();
    // One walk over the bodies: each is brought to its transform, then what the reports need of
    // it before the step is noted.
    bool rebuilt = false;
    for (PhysicsActor* body : bodies_) {
        PhysicsActor& a = *body;
        rebuilt |= syncBody(a, false);
        btRigidBody* rb = a.simulated;
        a.velocityBeforeStep = toGlm(rb->getLinearVelocity());
        a.awakeBeforeStep = rb->isActive();
        if (a.rotationFrozen && !rb->getTotalTorque().fuzzyZero())
            spinFromTorque(*rb, dt);
    }
    // A rebuilt body wakes those touching it, which may have been passed already.
    if (rebuilt)
        for (PhysicsActor* body : bodies_)
            body->awakeBeforeStep = body->simulated->isActive();
    syncColliders(false);
}

void PhysicsWorld::syncColliders(bool forQuery) {
    for (PhysicsActor* trigger : triggers_) {
        PhysicsActor& a = *trigger;
        if (!a.body) {
            syncSingle(a);
            continue;
        }
        // A trigger on a body rides with it, placed afresh only when it moved on the body.
        const PhysicsActor* owner = a.body->actor_;
        const btRigidBody* rb = owner ? owner->rigidBody() : nullptr;
        if (!rb)
            continue;
        const Transform& own = a.colliders.front()->transform();
        if (versionOnBody(own, a.body->transform()) != a.version)
            follow(a);
        a.object->setWorldTransform(
            timesOffset(rb->getWorldTransform(), owner->offsetInverse, owner->offsetUnturned) *
            a.offset);
        if (forQuery)
            world_->updateSingleAabb(a.object.get());
    }
    for (PhysicsActor* fixed : statics_)
        syncSingle(*fixed);
}

void PhysicsWorld::follow(PhysicsActor& a) {
    if (a.colliders.front()->transform().lossyScale() != a.scale)
        reshapeSingle(a);
    else
        placeSingle(a);
}

void PhysicsWorld::syncSingle(PhysicsActor& a) {
    if (a.colliders.front()->transform().version() == a.version)
        return;
    follow(a);
    world_->updateSingleAabb(a.object.get());
}

void PhysicsWorld::writeBack() {
    for (PhysicsActor* body : bodies_) {
        PhysicsActor& a = *body;
        btRigidBody* rb = a.simulated;
        if (a.kinematic || (!a.awakeBeforeStep && !rb->isActive()))
            continue;
        if (a.constrained) {
            rb->setLinearVelocity(rb->getLinearVelocity() * rb->getLinearFactor());
            rb->setAngularVelocity(rb->getAngularVelocity() * rb->getAngularFactor());
        }
        const btTransform pose =
            timesOffset(rb->getWorldTransform(), a.offsetInverse, a.offsetUnturned);
        Transform& t = *a.transform;
        t.setPositionAndRotation(toGlm(pose.getOrigin()), toGlm(pose.getRotation()));
        a.version = t.version();
    }
}

float PhysicsWorld::rayReach(const glm::vec3& origin) const {
    if (world_->getNumCollisionObjects() == 0)
        return 0.0f;
    btVector3 lo;
    btVector3 hi;
    broadphase_->getBroadphaseAabb(lo, hi);
    float reach = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                          (corner & 4) ? hi.z() : lo.z());
        reach = std::max(reach, glm::length(p - origin));
    }
    return reach + 1.0f;
}

void PhysicsWorld::rayHits(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                           std::vector<RaycastHit>& out) {
    flush();
    syncPoses(true);
    const float dirLength = glm::length(ray.direction);
    const float length = std::min(maxDistance, rayReach(ray.origin));
    if (!(dirLength > 0.0f) || !(length > 0.0f))
        return;
    const Ray unit{ray.origin, ray.direction / dirLength};
    std::vector<PhysicsActor*>& candidates = rayCandidates_;
    candidates.clear();
    RayCandidates search(toBt(unit.origin), toBt(unit.at(length)), candidates);
    broadphase_->rayTest(toBt(unit.origin), toBt(unit.at(length)), search);
    for (const PhysicsActor* a : candidates)
        for (const Collider* c : a->colliders)
            if (inMask(*c, layerMask))
                if (auto hit = c->raycast(unit, length))
                    out.push_back(*hit);
    std::sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) {
        return x.distance != y.distance ? x.distance < y.distance
                                        : x.collider->serial_ < y.collider->serial_;
    });
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance,
                                                std::uint32_t layerMask) {
    // Every vehicle looks along a tap's ray, so the lists are kept.
    rayFound_.clear();
    rayHits(ray, maxDistance, layerMask, rayFound_);
    if (rayFound_.empty())
        return std::nullopt;
    return rayFound_.front();
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Ray& ray, float maxDistance,
                                                 std::uint32_t layerMask) {
    std::vector<RaycastHit> hits;
    rayHits(ray, maxDistance, layerMask, hits);
    return hits;
}

std::vector<Collider*> PhysicsWorld::overlapBox(const glm::vec3& center,
                                                const glm::vec3& halfExtents,
                                                const glm::quat& rotation,
                                                std::uint32_t layerMask) {
    std::vector<Collider*> found;
    overlapBox(center, halfExtents, rotation, layerMask, found);
    return found;
}

void PhysicsWorld::overlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                              const glm::quat& rotation, std::uint32_t layerMask,
                              std::vector<Collider*>& found) {
    flush();
    syncPoses(true);
    found.clear();
    btBoxShape box(toBt(glm::max(halfExtents, glm::vec3(0.0f))));
    box.setMargin(0.0f);
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(toBt(center, glm::normalize(rotation)));
    OverlapCollector collector(probe, layerMask, found);
    world_->contactTest(&probe, collector);
    std::sort(found.begin(), found.end(),
              [](const Collider* x, const Collider* y) { return x->serial_ < y->serial_; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
}

} // namespace platform
