// One frame (1/30 s of play) of 40 vehicle-sized boxes driven along eight lanes by forces, with
// a speed limit, looping back to the start of their lane, the vehicles of two lanes bumper to
// bumper. "EngineLayer" runs them as scene objects with RigidBody, BoxCollider and a driving
// behaviour through Engine::frame(); "BareBullet" steps a Bullet world holding the same bodies
// with the same settings and the same driving, its ground asleep as the engine's static colliders
// are. "Both" interleaves the two, alternating which goes first, and reports the ratio of their
// frame times (counter "ratio") and the heap allocations per frame in steady state; it fails,
// with an error in place of its figures, when the sides' vehicles drove different distances.
#include <chrono>
#include <cmath>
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
#include "platform/physics/RigidBody.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "support/AllocationCounter.h"

namespace {
using nlohmann::json;

constexpr int kLanes = 8;
// Forty bodies in all (8 x 5). Both worlds take their starting places from placements(), so a
// change here reaches the two sides alike.
constexpr int kPerLane = 5;
constexpr float kMass = 1.0f;
constexpr float kDrag = 0.5f;
constexpr float kAngularDrag = 0.05f;
constexpr float kMaxSpeed = 13.0f;
constexpr float kLaneEnd = 60.0f;
constexpr float kLaneLength = 120.0f;
constexpr double kFrame = 1.0 / 30.0;
const btVector3 kHalfExtents(0.95f, 0.5f, 2.1f);

struct Placement {
    float x;
    float z;
    float power;
};

// Lanes 0 and 1 hold vehicles bumper to bumper, the one behind pushing harder.
std::vector<Placement> placements() {
    std::vector<Placement> out;
    for (int lane = 0; lane < kLanes; ++lane)
        for (int i = 0; i < kPerLane; ++i) {
            // Packed vehicles start 4.3 m apart and are 4.2 m long, which leaves 0.1 m between
            // them. The first two stand at z = -40 and -35.7 with powers 16 and 12, so the rear
            // one closes the gap and shoves the other along. The other lanes start 22 m apart,
            // from -50 to 38, and all push with 12.
            const bool packed = lane < 2;
            const float z = packed ? -40.0f + 4.3f * static_cast<float>(i)
                                   : -50.0f + 22.0f * static_cast<float>(i);
            const float power = packed && i % 2 == 0 ? 16.0f : 12.0f;
            out.push_back({-14.0f + 4.0f * static_cast<float>(lane), z, power});
        }
    return out;
}

// Drives its body forward while it is below the speed limit, and sends it back to the start of
// its lane past the end, as the game's vehicles do.
class LaneDriver : public platform::Component {
public:
    float power = 0.0f;
    static void describe(platform::FieldTable<LaneDriver>& t) {
        t.field("power", &LaneDriver::power);
    }
    void onCreate() override {
        body_ = object().getComponent<platform::RigidBody>();
        startZ_ = transform().position().z;
    }
    void onPhysicsStep() override {
        if (glm::length(body_->velocity()) <= kMaxSpeed)
            body_->addForce(transform().forward() * power);
        const glm::vec3 p = transform().position();
        if (p.z > kLaneEnd) {
            transform().setPosition({p.x, p.y, p.z - kLaneLength});
            ++laps_;
        }
    }
    // Metres driven along the lane since the start.
    float driven() const {
        return static_cast<float>(laps_) * kLaneLength + transform().position().z - startZ_;
    }

private:
    platform::RigidBody* body_ = nullptr;
    float startZ_ = 0.0f;
    int laps_ = 0;
};

// The ground is 1 m thick and centred at y = -0.5, so its top is at 0 and the 1 m tall cars,
// centred at 0.5, start resting on it. The two freeze flags are the counterparts of the linear and
// angular factors in BareWorld.
json engineScene() {
    json objects = json::array();
    objects.push_back({{"name", "Ground"},
                       {"transform", {{"position", {0, -0.5, 0}}}},
                       {"components", {{{"type", "BoxCollider"}, {"size", {200, 1, 200}}}}}});
    int n = 0;
    for (const Placement& p : placements())
        objects.push_back(
            {{"name", "Car" + std::to_string(n++)},
             {"transform", {{"position", {p.x, 0.5, p.z}}}},
             {"components",
              {{{"type", "RigidBody"},
                {"mass", kMass},
                {"drag", kDrag},
                {"angularDrag", kAngularDrag},
                {"freezePositionX", true},
                {"freezeRotationY", true}},
               {{"type", "BoxCollider"},
                {"size", {2 * kHalfExtents.x(), 2 * kHalfExtents.y(), 2 * kHalfExtents.z()}}},
               {{"type", "LaneDriver"}, {"power", p.power}}}}});
    return {{"objects", objects}};
}

class EngineWorld {
public:
    EngineWorld() {
        platform::registerPlatformComponents(engine_.scenes().registry());
        engine_.scenes().registry().add<LaneDriver>("LaneDriver");
        engine_.activateScene(
            engine_.scenes().loader().loadJson("Bench", engineScene(), "<bench>"));
    }
    void frame() { engine_.runFrames(1, kFrame); }
    double driven() {
        double metres = 0;
        for (platform::Object* o : engine_.scene().allObjects())
            if (auto* driver = o->getComponent<LaneDriver>())
                metres += driver->driven();
        return metres;
    }

private:
    platform::Engine engine_;
};

// The same bodies in Bullet, set up as the physics layer sets them up.
class BareWorld {
public:
    BareWorld()
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_),
          groundShape_(btVector3(100, 0.5f, 100)), carShape_(kHalfExtents) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        world_.setForceUpdateAllAabbs(false);
        carShape_.setMargin(0.04f);
        ground_ = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(
            0.0f, nullptr, &groundShape_, btVector3(0, 0, 0)));
        ground_->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground_->setFriction(1.0f);
        world_.addRigidBody(ground_.get());
        ground_->forceActivationState(ISLAND_SLEEPING);
        btVector3 inertia;
        carShape_.calculateLocalInertia(kMass, inertia);
        for (const Placement& p : placements()) {
            auto body = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(kMass, nullptr, &carShape_, inertia));
            body->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, 0.5f, p.z)));
            body->setInterpolationWorldTransform(body->getWorldTransform());
            body->setLinearFactor(btVector3(0, 1, 1));
            body->setAngularFactor(btVector3(1, 0, 1));
            body->setDamping(damping(kDrag), damping(kAngularDrag));
            body->setSleepingThresholds(0.1f, 0.1f);
            body->setFlags(0);
            body->setFriction(0.6f);
            world_.addRigidBody(body.get());
            bodies_.push_back(std::move(body));
            power_.push_back(p.power);
            startZ_.push_back(p.z);
            laps_.push_back(0);
        }
    }
    ~BareWorld() {
        for (auto& b : bodies_)
            world_.removeRigidBody(b.get());
        world_.removeRigidBody(ground_.get());
    }
    void frame() {
        accumulator_ += static_cast<float>(kFrame);
        while (accumulator_ + 1e-9 >= platform::Time::kFixedStep) {
            accumulator_ -= platform::Time::kFixedStep;
            for (std::size_t i = 0; i < bodies_.size(); ++i) {
                btRigidBody& b = *bodies_[i];
                if (b.getLinearVelocity().length() <= kMaxSpeed) {
                    b.applyCentralForce(b.getWorldTransform().getBasis() *
                                        btVector3(0, 0, power_[i]));
                    b.activate();
                }
                btTransform t = b.getWorldTransform();
                if (t.getOrigin().z() > kLaneEnd) {
                    t.getOrigin().setZ(t.getOrigin().z() - kLaneLength);
                    b.setWorldTransform(t);
                    b.setInterpolationWorldTransform(t);
                    b.activate(true);
                    ++laps_[i];
                }
            }
            world_.stepSimulation(platform::Time::kFixedStep, 0, platform::Time::kFixedStep);
        }
    }

private:
    static float damping(float drag) {
        return 1.0f - std::pow(1.0f - drag * platform::Time::kFixedStep,
                               1.0f / platform::Time::kFixedStep);
    }
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    btBoxShape groundShape_;
    btBoxShape carShape_;
    std::unique_ptr<btRigidBody> ground_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<float> power_;
    std::vector<float> startZ_;
    std::vector<int> laps_;
    double accumulator_ = 0.0;

public:
    double driven() const {
        double metres = 0;
        for (std::size_t i = 0; i < bodies_.size(); ++i)
            metres += static_cast<double>(laps_[i]) * kLaneLength +
                      bodies_[i]->getWorldTransform().getOrigin().z() - startZ_[i];
        return metres;
    }
};

// Three seconds of play first, so that contacts and caches are in their steady state.
constexpr int kWarmUpFrames = 90;

void EngineLayer(benchmark::State& state) {
    EngineWorld w;
    for (int i = 0; i < kWarmUpFrames; ++i)
        w.frame();
    for (auto _ : state)
        w.frame();
}

void BareBullet(benchmark::State& state) {
    BareWorld w;
    for (int i = 0; i < kWarmUpFrames; ++i)
        w.frame();
    for (auto _ : state)
        w.frame();
}

void Both(benchmark::State& state) {
    EngineWorld engine;
    BareWorld bare;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        engine.frame();
        bare.frame();
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{};
    Clock::duration bareTime{};
    long engineAllocations = 0;
    long frames = 0;
    for (auto _ : state) {
        // The side timed second finds Bullet's code and the processor's predictions warm.
        const bool engineFirst = frames % 2 == 0;
        if (!engineFirst) {
            const auto t0 = Clock::now();
            bare.frame();
            bareTime += Clock::now() - t0;
        }
        const long before = bench::allocationCount();
        const auto t0 = Clock::now();
        engine.frame();
        engineTime += Clock::now() - t0;
        engineAllocations += bench::allocationCount() - before;
        if (engineFirst) {
            const auto t1 = Clock::now();
            bare.frame();
            bareTime += Clock::now() - t1;
        }
        ++frames;
    }
    // The sides' poses differ in the last bits, not in how far the traffic got.
    const double engineDriven = engine.driven();
    const double bareDriven = bare.driven();
    if (!(engineDriven > 0.0) || std::abs(engineDriven - bareDriven) > 0.01 * bareDriven) {
        state.SkipWithError(("the sides disagree: the engine's vehicles drove " +
                             std::to_string(engineDriven) + " m, the bare ones " +
                             std::to_string(bareDriven) + " m")
                                .c_str());
        return;
    }
    const double e = std::chrono::duration<double, std::micro>(engineTime).count();
    const double b = std::chrono::duration<double, std::micro>(bareTime).count();
    state.counters["engine_us"] = e / static_cast<double>(frames);
    state.counters["bare_us"] = b / static_cast<double>(frames);
    state.counters["ratio"] = e / b;
    state.counters["allocs_per_frame"] =
        static_cast<double>(engineAllocations) / static_cast<double>(frames);
}

BENCHMARK(EngineLayer);
BENCHMARK(BareBullet);
BENCHMARK(Both)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
