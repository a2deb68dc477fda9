/*
 * Puts a periodically shut gate into the TapRun fixture and counts vehicles that drive into it,
 * once with the autoplayer and once without. The gate publishes its state through a RoadClosure
 * each frame, the feeder taps before the frame, and the positions are read after it. The run
 * without taps is the control: it shows that the gate really lies in the way of traffic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <glm/glm.hpp>
#include <glm/gtx/norm.hpp>

#include "hazards/HazardWorld.h"
#include "hazards/RoadClosure.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"
#include "runner/Options.h"
#include "runner/RunRecorder.h"
#include "runner/TouchFeeder.h"
#include "vehicles/Engine.h"

namespace {

// A hazard of a kind the autoplayer has never heard of: a gate across the first lane, shut for
// the last four seconds of every ten. All the autoplayer can know of it is its RoadClosure.
constexpr float kPeriod = 10.0f;
// Shut from phase 6 to 10. At t = 17 the phase is 7, so the gate is shut, and t - phase + kPeriod
// gives 20, the start of the next period.
constexpr float kOpenFor = 6.0f;
const glm::vec2 kFrom{-13.0f, 30.0f};
const glm::vec2 kTo{-7.0f, 30.0f};
constexpr float kHalfWidth = 1.0f;

class TestGate : public platform::Behaviour {
public:
    static void describe(platform::FieldTable<TestGate>&) {}
    void onCreate() override { closure_ = &object().addComponent<RoadClosure>(); }
    void onUpdate() override {
        const float t = static_cast<float>(engine().time().timeSinceLevelLoad());
        const float phase = std::fmod(t, kPeriod);
        // Opened anew every frame and closed again only in the shut phase, so shut() follows the
        // current phase.
        closure_->open();
        if (phase >= kOpenFor)
            closure_->close({kFrom, kTo, kHalfWidth, true, t - phase + kPeriod});
    }
    bool shut() const { return !closure_->stretches().empty(); }

private:
    RoadClosure* closure_ = nullptr;
};

// Distance to the segment, not to the endless line: `along` is clamped to its ends. For (-5, 30)
// it is 48 / 36, clamped to 1, so the nearest point is (-7, 30) and the distance is 2.
float distanceToGate(glm::vec2 p) {
    const glm::vec2 d = kTo - kFrom;
    const float along = glm::clamp(glm::dot(p - kFrom, d) / glm::dot(d, d), 0.0f, 1.0f);
    return glm::length(p - (kFrom + d * along));
}

// Frames in which a vehicle stood in the shut gate having driven in after it shut; a vehicle
// caught inside as it shuts may drive on.
int entriesIntoTheShutGate(bool autoplay) {
    tapstop::test::HazardWorld world(1);
    // Registered before the fixture is loaded, because the scene names the component by this type
    // string.
    world.registry().add<TestGate>("TestGate");
    nlohmann::json scene = tapstop::test::hazardFixture("TapRun");
    scene["objects"].push_back({{"name", "Gate"}, {"components", {{{"type", "TestGate"}}}}});
    world.loadFixture(scene);
    const TestGate& gate = *world.find("Gate")->getComponent<TestGate>();
    tapstop::Options options;
    options.autoplay = autoplay;
    tapstop::RunRecorder recorder(*world.engine, "");
    tapstop::TouchFeeder feeder(*world.engine, recorder, options);
    int entries = 0;
    std::set<const platform::Object*> caughtInside;
    bool wasShut = false;
    // 1800 frames are 60 s, six periods of the gate.
    for (int frame = 0; frame < 60 * 30; ++frame) {
        world.clock.advance(1.0 / 30.0);
        feeder.beforeFrame();
        world.engine->frame();
        const bool shut = gate.shut();
        for (platform::Object* o : world.engine->scene().allObjects()) {
            auto* v = o->getComponent<Vehicle::Engine>();
            if (!v || !o->activeInHierarchy() || v->status == VehicleStatus::Crash)
                continue;
            const glm::vec3 p = o->transform().position();
            // World x and z are the ground plane. The reach is 3 units, the gate's half width plus
            // 2 for the vehicle, whose position is a single point.
            const bool inside = distanceToGate({p.x, p.z}) < kHalfWidth + 2.0f;
            // Only the first shut frame excuses a vehicle; one that gets inside on a later frame
            // is counted.
            if (shut && !wasShut && inside)
                caughtInside.insert(o);
            // Counts frames, not vehicles: one that stands inside for ten frames adds ten.
            if (shut && inside && !caughtInside.count(o))
                ++entries;
        }
        // The excuse lasts for one closing; at the next one the vehicle is judged afresh.
        if (!shut)
            caughtInside.clear();
        wasShut = shut;
    }
    return entries;
}

TEST(GateAutoplayTest, AHazardOfANewKindIsRespectedThroughItsRoadClosureAlone) {
    EXPECT_GT(entriesIntoTheShutGate(false), 0) << "left alone, traffic drives into the gate";
    EXPECT_EQ(entriesIntoTheShutGate(true), 0) << "the autoplayer holds traffic short of it";
}

} // namespace
