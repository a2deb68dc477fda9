// Traffic through the engine layer against the same bodies in a bare Bullet world, at 40, 160
// and 640 vehicles. Each vehicle is a box of mass 1 (its centre 0.75 m above its object's origin,
// as the game's vehicles) on a 200 m lane along +Z; lanes lie side by side at x = -14 + 4i, five
// vehicles each. Every physics step a vehicle holds its heading and is pushed towards 15 m/s;
// passing z = 40 through a trigger scores 100, past z = 100 it goes back to z = -100. Frames are
// 1/30 s of play, physics runs at 50 Hz.
//
// Both sides hold the same world: the ground asleep (as the engine's static colliders are) and the
// scoring gate a Bullet trigger (kinematic, no contact response) that scores a vehicle when its
// box starts to touch it.
//
// "Traffic" steps the six worlds frame by frame, interleaved, and reports for each size the
// engine's time over bare Bullet's (ratio_40, ratio_160, ratio_640), the engine's cost per
// body-step at 640 over its cost at 40 (scale_640) and the engine's heap allocations per frame.
// Which side of a size goes first alternates from frame to frame.
// "PoseFloor" times the pose round trip the engine's transforms need, alone, at 40 vehicles: the
// least the engine can add (ratio).
// "Overlapping" times one second of play of 400 boxes that start inside each other (ratio).
// Each fails, with an error in place of its figures, when its two sides disagree: "Traffic" and
// "PoseFloor" on the score, "Overlapping" on the pairs of boxes that came to touch.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include "platform/PlatformComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/OffsetProduct.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "support/AllocationCounter.h"

namespace {
using nlohmann::json;

// The calling thread's processor time: on a shared machine wall time also counts the others.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
    }
};

constexpr int kPerLane = 5;
constexpr float kTargetSpeed = 15.0f;
// Newtons per metre per second short of the target speed.
constexpr float kGain = 4.0f;
constexpr float kLaneStart = -100.0f;
constexpr float kLaneEnd = 100.0f;
constexpr float kScoreZ = 40.0f;
constexpr float kGateHalfDepth = 0.25f;
constexpr float kCentreHeight = 0.75f;
constexpr double kFrame = 1.0 / 30.0;
constexpr float kStep = platform::Time::kFixedStep;
const btVector3 kHalfExtents(0.95f, 0.75f, 2.1f);
constexpr int kWarmUpFrames = 90;
constexpr int kSettleFrames = 30;

float laneX(int lane) {
    return -14.0f + 4.0f * static_cast<float>(lane);
}
// The ground under lanes side by side, 10 m beyond the outer ones.
float groundX(int lanes) {
    return (laneX(0) + laneX(lanes - 1)) * 0.5f;
}
float groundWidth(int lanes) {
    return laneX(lanes - 1) - laneX(0) + 20.0f;
}
// Vehicles 40 m apart, each lane shifted a little so they do not all pass the gate together.
float startZ(int lane, int i) {
    return kLaneStart + 5.0f + 40.0f * static_cast<float>(i) + 4.5f * static_cast<float>(lane % 8);
}
float pushTowardsTarget(float speed) {
    return kGain * (kTargetSpeed - speed);
}
bool inGate(float centreZ) {
    return centreZ + kHalfExtents.z() >= kScoreZ - kGateHalfDepth &&
           centreZ - kHalfExtents.z() <= kScoreZ + kGateHalfDepth;
}
template <class Fn> Clock::duration timed(Fn&& fn) {
    const auto start = Clock::now();
    fn();
    return Clock::now() - start;
}
double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Holds the heading the vehicle started with, drives it towards the target speed along it and
// sends it back to the start of its lane past the end.
class LaneCar : public platform::Component {
public:
    static void describe(platform::FieldTable<LaneCar>&) {}
    void onCreate() override {
        body_ = object().getComponent<platform::RigidBody>();
        heading_ = transform().rotation();
    }
    void onPhysicsStep() override {
        body_->setRotationAboutCentreOfMass(heading_);
        const glm::vec3 forward = transform().forward();
        body_->addForce(forward * pushTowardsTarget(glm::dot(body_->velocity(), forward)));
        const glm::vec3 p = transform().position();
        if (p.z > kLaneEnd)
            transform().setPosition({p.x, p.y, p.z - (kLaneEnd - kLaneStart)});
    }

private:
    platform::RigidBody* body_ = nullptr;
    glm::quat heading_{1.0f, 0.0f, 0.0f, 0.0f};
};

// The scoring trigger: 100 for each body that enters it.
class ScoreGate : public platform::Component {
public:
    static void describe(platform::FieldTable<ScoreGate>&) {}
    void onTriggerEnter(platform::Collider& other) override {
        if (other.attachedRigidBody())
            score += 100;
    }
    long score = 0;
};

// Counts the contact begins its object receives.
class ContactCounter : public platform::Component {
public:
    static void describe(platform::FieldTable<ContactCounter>&) {}
    void onCollisionEnter(const platform::Collision&) override { ++begins; }
    long begins = 0;
};

json box(const std::string& name, float x, float y, float z, const json& components) {
    return {{"name", name}, {"transform", {{"position", {x, y, z}}}}, {"components", components}};
}

json carComponents(bool drives) {
    json c = json::array(
        {{{"type", "RigidBody"},
          {"mass", 1.0f},
          {"angularDrag", 0.05f},
          {"freezePositionX", drives},
          {"freezeRotationY", drives}},
         {{"type", "BoxCollider"},
          {"center", {0, kCentreHeight, 0}},
          {"size", {2 * kHalfExtents.x(), 2 * kHalfExtents.y(), 2 * kHalfExtents.z()}}}});
    c.push_back({{"type", drives ? "LaneCar" : "ContactCounter"}});
    return c;
}

json ground(float centreX, float width) {
    return box("Ground", centreX, -0.5f, 0.0f,
               json::array({{{"type", "BoxCollider"}, {"size", {width, 1, 240}}}}));
}

// The same settings the engine layer gives its bodies.
class BareWorld {
public:
    BareWorld(float groundX, float groundWidth)
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_),
          groundShape_(btVector3(groundWidth * 0.5f, 0.5f, 120.0f)), carShape_(kHalfExtents) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        world_.setForceUpdateAllAabbs(false);
        carShape_.setMargin(0.04f);
        carShape_.calculateLocalInertia(1.0f, inertia_);
        ground_.setCollisionShape(&groundShape_);
        ground_.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(groundX, -0.5f, 0)));
        ground_.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground_.setFriction(1.0f);
        world_.addCollisionObject(&ground_);
    }
    ~BareWorld() {
        for (auto& b : bodies_)
            world_.removeRigidBody(b.get());
        if (hasGate_)
            world_.removeCollisionObject(&gate_);
        world_.removeCollisionObject(&ground_);
    }
    btRigidBody& add(float x, float z, bool drives) {
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &carShape_, inertia_));
        body->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(x, kCentreHeight, z)));
        body->setInterpolationWorldTransform(body->getWorldTransform());
        if (drives) {
            body->setLinearFactor(btVector3(0, 1, 1));
            body->setAngularFactor(btVector3(1, 0, 1));
        }
        body->setDamping(0.0f, 1.0f - std::pow(1.0f - 0.05f * kStep, 1.0f / kStep));
        body->setSleepingThresholds(0.1f, 0.1f);
        body->setFlags(0);
        body->setFriction(0.6f);
        body->setUserIndex(static_cast<int>(bodies_.size()));
        world_.addRigidBody(body.get());
        bodies_.push_back(std::move(body));
        return *bodies_.back();
    }
    void step() { world_.stepSimulation(kStep, 0, kStep); }
    // As the engine's static colliders: Bullet then leaves the ground's bounds alone.
    void letGroundSleep() { ground_.forceActivationState(ISLAND_SLEEPING); }
    // The scoring gate as the engine makes a trigger: kinematic, awake, no contact response.
    void addGate(float centreX, float width) {
        gateShape_ = std::make_unique<btBoxShape>(btVector3(width * 0.5f, 1.5f, kGateHalfDepth));
        // The margin the engine gives a box collider this size.
        gateShape_->setMargin(0.04f);
        gate_.setCollisionShape(gateShape_.get());
        gate_.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(centreX, 1.5f, kScoreZ)));
        gate_.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
        gate_.forceActivationState(DISABLE_DEACTIVATION);
        world_.addCollisionObject(&gate_);
        hasGate_ = true;
    }
    // Marks the bodies (by their index in bodies()) that touch the gate after the last step, as
    // the engine's trigger reports read Bullet's manifolds.
    void touchingGate(std::vector<bool>& out) {
        out.assign(bodies_.size(), false);
        btDispatcher& d = *world_.getDispatcher();
        for (int i = 0; i < d.getNumManifolds(); ++i) {
            const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
            const btCollisionObject* other = m->getBody0() == &gate_   ? m->getBody1()
                                             : m->getBody1() == &gate_ ? m->getBody0()
                                                                       : nullptr;
            if (!other || other->getUserIndex() < 0)
                continue;
            for (int k = 0; k < m->getNumContacts(); ++k)
                if (m->getContactPoint(k).getDistance() <= 0.0f)
                    out[static_cast<std::size_t>(other->getUserIndex())] = true;
        }
    }
    btDiscreteDynamicsWorld& world() { return world_; }
    std::vector<std::unique_ptr<btRigidBody>>& bodies() { return bodies_; }

private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    btBoxShape groundShape_;
    btBoxShape carShape_;
    btVector3 inertia_{0, 0, 0};
    btCollisionObject ground_;
    std::unique_ptr<btBoxShape> gateShape_;
    btCollisionObject gate_;
    bool hasGate_ = false;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

// A bare vehicle's step: its heading held about the centre of mass, the push, the wrap. Returns
// the centre's Z.
float driveBare(btRigidBody& b) {
    btTransform t = b.getWorldTransform();
    t.setBasis(btMatrix3x3::getIdentity());
    b.activate(true);
    b.applyCentralForce(btVector3(0, 0, pushTowardsTarget(b.getLinearVelocity().z())));
    if (t.getOrigin().z() > kLaneEnd)
        t.getOrigin().setZ(t.getOrigin().z() - (kLaneEnd - kLaneStart));
    b.setWorldTransform(t);
    b.setInterpolationWorldTransform(t);
    return t.getOrigin().z();
}

class EngineWorld {
public:
    explicit EngineWorld(const json& objects) {
        auto& registry = engine_.scenes().registry();
        platform::registerPlatformComponents(registry);
        registry.add<LaneCar>("LaneCar");
        registry.add<ScoreGate>("ScoreGate");
        registry.add<ContactCounter>("ContactCounter");
        engine_.activateScene(
            engine_.scenes().loader().loadJson("Bench", {{"objects", objects}}, "<bench>"));
    }
    void frame() { engine_.runFrames(1, kFrame); }
    platform::Engine& engine() { return engine_; }

private:
    platform::Engine engine_;
};

// Both sides of one size of the traffic load.
class Traffic {
public:
    explicit Traffic(int vehicles)
        : lanes_(vehicles / kPerLane), engine_(scene(lanes_)),
          bare_(groundX(lanes_), groundWidth(lanes_)) {
        bare_.letGroundSleep();
        bare_.addGate(groundX(lanes_), groundWidth(lanes_));
        for (int lane = 0; lane < lanes_; ++lane)
            for (int i = 0; i < kPerLane; ++i) {
                bare_.add(laneX(lane), startZ(lane, i), true);
                inside_.push_back(false);
            }
        gate_ = engine_.engine().scene().find("Gate")->getComponent<ScoreGate>();
    }
    void engineFrame() { engine_.frame(); }
    void bareFrame() {
        accumulator_ += kFrame;
        while (accumulator_ + 1e-9 >= kStep) {
            accumulator_ -= kStep;
            bareStep();
        }
    }
    long engineScore() const { return gate_->score; }
    long bareScore() const { return bareScore_; }
    int vehicles() const { return lanes_ * kPerLane; }

    Clock::duration engineTime{};
    Clock::duration bareTime{};

private:
    static json scene(int lanes) {
        json objects = json::array({ground(groundX(lanes), groundWidth(lanes))});
        objects.push_back(box("Gate", groundX(lanes), 1.5f, kScoreZ,
                              json::array({{{"type", "BoxCollider"},
                                            {"isTrigger", true},
                                            {"size", {groundWidth(lanes), 3, 2 * kGateHalfDepth}}},
                                           {{"type", "ScoreGate"}}})));
        for (int lane = 0; lane < lanes; ++lane)
            for (int i = 0; i < kPerLane; ++i)
                objects.push_back(box("Car" + std::to_string(lane) + "_" + std::to_string(i),
                                      laneX(lane), 0.0f, startZ(lane, i), carComponents(true)));
        return objects;
    }
    // What the engine's side does, by hand: hold the heading about the centre of mass, push,
    // wrap around, and count a vehicle when its box starts to touch the gate.
    void bareStep() {
        for (auto& body : bare_.bodies())
            driveBare(*body);
        bare_.step();
        bare_.touchingGate(touching_);
        for (std::size_t i = 0; i < touching_.size(); ++i) {
            if (touching_[i] && !inside_[i])
                bareScore_ += 100;
            inside_[i] = touching_[i];
        }
    }

    int lanes_;
    EngineWorld engine_;
    BareWorld bare_;
    ScoreGate* gate_ = nullptr;
    std::vector<bool> inside_;
    std::vector<bool> touching_;
    long bareScore_ = 0;
    double accumulator_ = 0.0;
};

void TrafficBench(benchmark::State& state) {
    std::vector<std::unique_ptr<Traffic>> sizes;
    for (int vehicles : {40, 160, 640})
        sizes.push_back(std::make_unique<Traffic>(vehicles));
    for (auto& t : sizes)
        for (int i = 0; i < kWarmUpFrames; ++i) {
            t->engineFrame();
            t->bareFrame();
        }
    long engineAllocations = 0;
    long frames = 0;
    for (auto _ : state) {
        // The side timed second finds Bullet's code and the processor's predictions warm from
        // the first, which at 40 vehicles is worth several percent: the order alternates.
        const bool engineFirst = frames % 2 == 0;
        for (auto& t : sizes) {
            if (!engineFirst)
                t->bareTime += timed([&] { t->bareFrame(); });
            const long before = bench::allocationCount();
            t->engineTime += timed([&] { t->engineFrame(); });
            engineAllocations += bench::allocationCount() - before;
            if (engineFirst)
                t->bareTime += timed([&] { t->bareFrame(); });
        }
        ++frames;
    }
    for (auto& t : sizes) {
        // The two sides' poses differ in the last bits, so a vehicle at the gate's edge can
        // score a step apart: a run that stops just then is played on (untimed) for up to a
        // second until they agree. A vehicle missed or counted twice never agrees again.
        for (int i = 0; i < kSettleFrames && t->engineScore() != t->bareScore(); ++i) {
            t->engineFrame();
            t->bareFrame();
        }
        if (t->engineScore() != t->bareScore() || t->engineScore() == 0) {
            state.SkipWithError(("scores differ at " + std::to_string(t->vehicles()) +
                                 " vehicles: engine " + std::to_string(t->engineScore()) +
                                 ", bare " + std::to_string(t->bareScore()))
                                    .c_str());
            return;
        }
        const std::string n = std::to_string(t->vehicles());
        state.counters["ratio_" + n] = micros(t->engineTime) / micros(t->bareTime);
        state.counters["engine_us_" + n] = micros(t->engineTime) / static_cast<double>(frames);
    }
    const double perBody40 = micros(sizes[0]->engineTime) / 40.0;
    const double perBody640 = micros(sizes[2]->engineTime) / 640.0;
    state.counters["scale_640"] = perBody640 / perBody40;
    state.counters["score_40"] = static_cast<double>(sizes[0]->engineScore());
    state.counters["allocs_per_frame"] =
        static_cast<double>(engineAllocations) / static_cast<double>(frames * 3);
}
BENCHMARK(TrafficBench)->Name("Traffic")->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The least the engine layer can add to the traffic while its runs stay as they are: a body's
// transform keeps a position and a quaternion, so each step its pose comes back from Bullet
// through the centre-of-mass offset, the heading is held on the transform and the pose goes back
// to Bullet, with the same operations the engine does. Here that round trip runs inline over 40
// bare bodies, with no components, hooks, version checks, trigger or reports, against 40 bodies
// driven as the bare side drives them, the ground asleep on both sides as the engine's static
// colliders are and the gate a position check on both: the ratio "Traffic" would read at 40
// vehicles, warm, if nothing were left of the engine but this. step_ratio is Bullet's step on
// this side over the bare one (the boxes, their rotation held as a quaternion, roll a little
// differently); the rest of the ratio is the round trip itself.
class RoundTripCars {
public:
    explicit RoundTripCars(bool roundTrip)
        : world_(groundX(kLanes), groundWidth(kLanes)), roundTrip_(roundTrip) {
        offsetInverse_ = offset_.inverse();
        world_.letGroundSleep();
        for (int lane = 0; lane < kLanes; ++lane)
            for (int i = 0; i < kPerLane; ++i) {
                world_.add(laneX(lane), startZ(lane, i), true);
                poses_.push_back(
                    {{laneX(lane), 0.0f, startZ(lane, i)}, {1, 0, 0, 0}, {1, 0, 0, 0}});
            }
    }
    // Bullet's share of the frames played.
    Clock::duration stepTime{};
    // 100 for each vehicle whose box starts to overlap the gate, read from the poses after each
    // step, the same check on both sides; and each vehicle's passes.
    long score = 0;
    std::vector<long> passes;

    void frame() {
        accumulator_ += kFrame;
        while (accumulator_ + 1e-9 >= kStep) {
            accumulator_ -= kStep;
            roundTrip_ ? roundTripStep() : bareStep();
            stepTime += timed([&] { world_.step(); });
            if (roundTrip_)
                writeBack();
            countGate();
        }
    }

private:
    static constexpr int kLanes = 8;
    struct Pose {
        glm::vec3 position;
        glm::quat rotation;
        // Kept per vehicle, as each vehicle's own, so no product with it is worked out ahead.
        glm::quat heading;
    };
    // The vehicle's physics step (heading held about the centre of mass, the push, the wrap),
    // then the pose sync.
    void roundTripStep() {
        const glm::vec3 centre = platform::toGlm(offset_.getOrigin());
        auto& bodies = world_.bodies();
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            btRigidBody& b = *bodies[i];
            Pose& t = poses_[i];
            const glm::quat turned = glm::normalize(t.heading);
            t.position = t.position + t.rotation * centre - turned * centre;
            t.rotation = glm::normalize(turned);
            const glm::vec3 forward = t.rotation * glm::vec3(0, 0, 1);
            const glm::vec3 velocity = platform::toGlm(b.getLinearVelocity());
            b.applyCentralForce(
                platform::toBt(forward * pushTowardsTarget(glm::dot(velocity, forward))));
            b.activate();
            if (t.position.z > kLaneEnd)
                t.position.z -= kLaneEnd - kLaneStart;
            const btTransform pose =
                platform::timesOffset(platform::toBt(t.position, t.rotation), offset_, true);
            b.setWorldTransform(pose);
            b.setInterpolationWorldTransform(pose);
            b.activate(true);
        }
    }
    void writeBack() {
        auto& bodies = world_.bodies();
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            btRigidBody& b = *bodies[i];
            b.setLinearVelocity(b.getLinearVelocity() * b.getLinearFactor());
            b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor());
            const btTransform pose =
                platform::timesOffset(b.getWorldTransform(), offsetInverse_, true);
            poses_[i].position = platform::toGlm(pose.getOrigin());
            poses_[i].rotation = glm::normalize(platform::toGlm(pose.getRotation()));
        }
    }
    void bareStep() {
        for (auto& body : world_.bodies())
            driveBare(*body);
    }
    void countGate() {
        auto& bodies = world_.bodies();
        inside_.resize(bodies.size(), false);
        passes.resize(bodies.size(), 0);
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const bool inside = inGate(bodies[i]->getWorldTransform().getOrigin().z());
            if (inside && !inside_[i]) {
                score += 100;
                ++passes[i];
            }
            inside_[i] = inside;
        }
    }

    BareWorld world_;
    bool roundTrip_;
    std::vector<bool> inside_;
    // The centre of mass in the object's frame, as the engine keeps it for these boxes.
    const btTransform offset_{btMatrix3x3::getIdentity(), btVector3(0, kCentreHeight, 0)};
    btTransform offsetInverse_;
    std::vector<Pose> poses_;
    double accumulator_ = 0.0;
};

void PoseFloor(benchmark::State& state) {
    RoundTripCars roundTrip(true);
    RoundTripCars bare(false);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        roundTrip.frame();
        bare.frame();
    }
    Clock::duration roundTripTime{};
    Clock::duration bareTime{};
    long frames = 0;
    for (auto _ : state) {
        const bool roundTripFirst = frames++ % 2 == 0;
        if (!roundTripFirst)
            bareTime += timed([&] { bare.frame(); });
        roundTripTime += timed([&] { roundTrip.frame(); });
        if (roundTripFirst)
            bareTime += timed([&] { bare.frame(); });
    }
    // The boxes roll a little differently on the two sides, so over a long run a vehicle may
    // fall a pass behind its twin; one missed or counted twice is further apart.
    long mostApart = 0;
    for (std::size_t i = 0; i < bare.passes.size(); ++i)
        mostApart = std::max(mostApart, std::abs(roundTrip.passes[i] - bare.passes[i]));
    if (mostApart > 1 || bare.score == 0) {
        state.SkipWithError(("the sides disagree: scores " + std::to_string(roundTrip.score) +
                             " and " + std::to_string(bare.score) + ", a vehicle " +
                             std::to_string(mostApart) + " passes apart from its twin")
                                .c_str());
        return;
    }
    state.counters["ratio"] = micros(roundTripTime) / micros(bareTime);
    state.counters["step_ratio"] = micros(roundTrip.stepTime) / micros(bare.stepTime);
    state.counters["score"] = static_cast<double>(bare.score);
}
BENCHMARK(PoseFloor)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// 400 free boxes dropped into a 20 x 20 grid 1.6 m apart, so each starts inside its neighbours.
constexpr int kGrid = 20;
constexpr float kPitch = 1.6f;
constexpr int kSecondOfSteps = 50;
// How far the two piles' spreads (root mean square distance from the middle) may differ.
constexpr double kSameSpread = 0.03;

void Overlapping(benchmark::State& state) {
    Clock::duration engineTime{};
    Clock::duration bareTime{};
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const float half = kPitch * static_cast<float>(kGrid - 1) * 0.5f;
        json objects = json::array({ground(0.0f, 80.0f)});
        BareWorld bare(0.0f, 80.0f);
        bare.letGroundSleep();
        for (int i = 0; i < kGrid * kGrid; ++i) {
            const float x = kPitch * static_cast<float>(i % kGrid) - half;
            const float z = kPitch * static_cast<float>(i / kGrid) - half;
            objects.push_back(box("Box" + std::to_string(i), x, 0.0f, z, carComponents(false)));
            bare.add(x, z, false);
        }
        EngineWorld engine(objects);
        state.ResumeTiming();
        // In turns which side goes first, as in the traffic.
        const bool engineFirst = runs++ % 2 == 0;
        auto bareSteps = [&] {
            for (int i = 0; i < kSecondOfSteps; ++i)
                bare.step();
        };
        if (!engineFirst)
            bareTime += timed(bareSteps);
        engineTime += timed([&] { engine.engine().runFrames(kSecondOfSteps, kStep); });
        if (engineFirst)
            bareTime += timed(bareSteps);
        // The boxes burst apart; the sides' contacts are solved in other orders, so single boxes
        // land elsewhere, but the spread of the pile is the same. The engine's reports must
        // have seen them meet.
        long begins = 0;
        double engineSpread = 0.0;
        double bareSpread = 0.0;
        for (int i = 0; i < kGrid * kGrid; ++i) {
            const platform::Object* o = engine.engine().scene().find("Box" + std::to_string(i));
            if (!o) {
                state.SkipWithError("a box is missing from the engine's scene");
                return;
            }
            begins += o->getComponent<ContactCounter>()->begins;
            const platform::Transform& t = o->transform();
            const glm::vec3 centre = t.position() + t.rotation() * glm::vec3(0, kCentreHeight, 0);
            const btVector3& b =
                bare.bodies()[static_cast<std::size_t>(i)]->getWorldTransform().getOrigin();
            engineSpread += centre.x * centre.x + centre.z * centre.z;
            bareSpread += b.x() * b.x() + b.z() * b.z();
        }
        engineSpread = std::sqrt(engineSpread / (kGrid * kGrid));
        bareSpread = std::sqrt(bareSpread / (kGrid * kGrid));
        if (begins == 0 || std::abs(engineSpread - bareSpread) > kSameSpread * bareSpread) {
            state.SkipWithError(("the sides disagree: " + std::to_string(begins) +
                                 " contact begins, piles " + std::to_string(engineSpread) +
                                 " and " + std::to_string(bareSpread) + " m across")
                                    .c_str());
            return;
        }
        state.counters["spread_ratio"] = engineSpread / bareSpread;
    }
    state.counters["ratio"] = micros(engineTime) / micros(bareTime);
}
BENCHMARK(Overlapping)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

BENCHMARK_MAIN();
