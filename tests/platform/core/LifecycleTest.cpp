#include <gtest/gtest.h>

#include "platform/scene/FieldCodec.h"

#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "support/TestWorld.h"

namespace {

using platform::FieldTable;

std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Writes every lifecycle call it receives to the journal as "<tag>:<hook>".
class Recorder : public platform::Component {
public:
    std::string tag;
    bool failCreate = false;
    static void describe(FieldTable<Recorder>& t) {
        t.field("tag", &Recorder::tag).field("failCreate", &Recorder::failCreate);
    }
    void onCreate() override {
        note("create");
        if (failCreate)
            throw platform::Error("Recorder could not find its partner");
    }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override { note("start"); }
    void onUpdate() override { note("update"); }
    void onPhysicsStep() override { note("physics"); }
    void onDestroy() override { note("destroy"); }

private:
    void note(const char* hook) { journal().push_back(tag + ":" + hook); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal().clear();
        world.registry().add<Recorder>("Recorder");
    }
    std::vector<std::string> take() { return std::exchange(journal(), {}); }
    tapstop::test::TestWorld world;
};

using Lines = std::vector<std::string>;

TEST_F(LifecycleTest, ActiveObjectRunsCreateEnableStartThenPhysicsBeforeUpdate) {
    world.load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "tag": "a"}]}]})");
    EXPECT_EQ(take(), (Lines{"a:create", "a:enable"}));
    // 1/30 s of real time gives one physics step of 0.02 s in the first frame.
    world.step();
    EXPECT_EQ(take(), (Lines{"a:start", "a:physics", "a:update"}));
    world.step();
    EXPECT_EQ(take(), (Lines{"a:physics", "a:physics", "a:update"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedAtFirstActivationBeforeEnable) {
    world.load(R"({"objects": [{"name": "A", "active": false,
                   "components": [{"type": "Recorder", "tag": "a"}]}]})");
    world.step(3);
    EXPECT_TRUE(take().empty());
    platform::Object* a = world.path("A");
    ASSERT_NE(a, nullptr);
    a->setActive(true);
    EXPECT_EQ(take(), (Lines{"a:create", "a:enable"}));
    world.step();
    EXPECT_EQ(take(), (Lines{"a:start", "a:physics", "a:update"}));
    a->setActive(false);
    a->setActive(true);
    EXPECT_EQ(take(), (Lines{"a:disable", "a:enable"})) << "creation and first frame run once";
}

TEST_F(LifecycleTest, DisabledComponentGetsNoFrameStepsUntilReenabled) {
    world.load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "tag": "a"}]}]})");
    world.step();
    take();
    auto* r = world.find("A")->getComponent<Recorder>();
    r->setEnabled(false);
    world.step(2);
    EXPECT_EQ(take(), (Lines{"a:disable"}));
    r->setEnabled(true);
    world.step();
    EXPECT_EQ(take(), (Lines{"a:enable", "a:physics", "a:update"}));
}

TEST_F(LifecycleTest, PhasesRunInSceneOrderParentsBeforeChildren) {
    world.load(R"({"objects": [
        {"name": "P", "components": [{"type": "Recorder", "tag": "p1"}, {"type": "Recorder", "tag": "p2"}],
         "children": [{"name": "C", "components": [{"type": "Recorder", "tag": "c"}]}]},
        {"name": "Q", "components": [{"type": "Recorder", "tag": "q"}]}]})");
    take();
    world.step();
    const Lines lines = take();
    const Lines starts(lines.begin(), lines.begin() + 4);
    EXPECT_EQ(starts, (Lines{"p1:start", "p2:start", "c:start", "q:start"}));
}

TEST_F(LifecycleTest, FailedCreationIsLoggedAndOthersCarryOn) {
    platform::LogCapture log;
    world.load(R"({"objects": [{"name": "A", "components": [
        {"type": "Recorder", "tag": "bad", "failCreate": true}, {"type": "Recorder", "tag": "good"}]}]})");
    EXPECT_TRUE(log.contains(platform::LogLevel::Error, "Recorder could not find its partner"));
    world.step();
    const Lines lines = take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "good:update"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "bad:update"), lines.end()) << "the behaviour is kept";
}

TEST_F(LifecycleTest, DestroyHappensAtTheEndOfTheFrame) {
    world.load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "tag": "a"}],
                   "children": [{"name": "B", "components": [{"type": "Recorder", "tag": "b"}]}]}]})");
    world.step();
    take();
    platform::Object* a = world.find("A");
    a->destroy();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(world.find("A"), a) << "still there until the frame ends";
    world.engine->endFrame();
    EXPECT_EQ(take(), (Lines{"a:disable", "a:destroy", "b:disable", "b:destroy"}));
    EXPECT_EQ(world.find("A"), nullptr);
    EXPECT_EQ(world.engine->scene().objectCount(), 0u);
}

TEST_F(LifecycleTest, LongFramesAreCappedAndTimeScaleZeroStopsPhysics) {
    world.load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "tag": "a"}]}]})");
    take();
    // A 2 s hitch counts as 1/3 s of game time: 16 steps of 0.02 s.
    world.step(1, 2.0);
    Lines lines = take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "a:physics"), 16);
    EXPECT_NEAR(world.engine->time().deltaTime(), 1.0f / 3.0f, 1e-6);
    world.engine->time().setTimeScale(0.0f);
    world.step(5);
    lines = take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "a:physics"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "a:update"), 5);
}

} // namespace
