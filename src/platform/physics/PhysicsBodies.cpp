#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Assert.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/physics/ActorPose.h"
#include "platform/physics/BroadphaseFilter.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactReporter.h"
#include "platform/physics/OffsetProduct.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/ReservedDispatcher.h"
#include "platform/physics/ReservedSolver.h"
#include "platform/physics/RigidBody.h"

// How actors are made, parked, shaped and put into Bullet's world as components come and go.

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

template <class T> void eraseValue(std::vector<T>& v, const T& value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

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
        body.membersChanged();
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
        a.membersChanged();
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
        a.membersChanged();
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
    // A level's overlapping pairs stay below the number of its actors; twice that is room, and
    // each pair has at most one manifold.
    growPairTable(*pairs_, static_cast<int>(2 * actors_.size()));
    dispatcher_->makeRoomForManifolds(static_cast<int>(2 * actors_.size()));
    // Every actor may be in Bullet's world at once.
    world_->getCollisionObjectArray().reserve(static_cast<int>(actors_.size()));
    statics_.reserve(counts[static_cast<int>(PhysicsActor::Kind::Static)]);
    triggers_.reserve(counts[static_cast<int>(PhysicsActor::Kind::Trigger)]);
}

void PhysicsWorld::createBody(RigidBody& b) {
    PhysicsActor& actor = takeActor(b.parked_, PhysicsActor::Kind::Body);
    actor.body = &b;
    actor.membersChanged();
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
    a.membersChanged();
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
    a.membersChanged();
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

} // namespace platform
