/*
 * Tests the order in which the engine calls component hooks. Recorder writes its hooks to one
 * shared journal; a test loads a small scene, steps some frames and compares the journal with the
 * lines it expects. Walker makes changes from inside the update walk, where the list being walked
 * is most easily upset. take() empties the journal, so a comparison covers what happened since the
 * previous one. SetUp registers both types before a scene is loaded, because scenes name their
 * components by type string.
 */
#include <gtest/gtest.h>

#include "platform/scene/FieldCodec.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/AssetLibrary.h"
#include "support/TestWorld.h"

namespace {

using platform::FieldTable;

// Shared by every recorder in the process, so components made by the scene loader need no link to
// the test. For the same reason SetUp has to clear what an earlier test left.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Writes every lifecycle call it receives to the journal as "<tag>:<hook>".
class Recorder : public platform::Component {
public:
    std::string tag;
    // Makes onCreate() throw after its line is written, so the journal shows the call even though
    // it fails.
    bool failCreate = false;
    // Makes the update and physics hooks throw, again after the line is written. The other hooks
    // ignore it.
    bool failSteps = false;
    // Ties names in the scene's JSON to members, so that "tag": "a" in a component entry fills
    // tag.
    static void describe(FieldTable<Recorder>& t) {
        t.field("tag", &Recorder::tag)
            .field("failCreate", &Recorder::failCreate)
            .field("failSteps", &Recorder::failSteps);
    }
    void onCreate() override {
        note("create");
        if (failCreate)
            throw platform::Error("Recorder could not find its partner");
    }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override { note("start"); }
    void onUpdate() override { step("update"); }
    void onPhysicsStep() override { step("physics"); }
    void onDestroy() override { note("destroy"); }

private:
    void note(const char* hook) { journal().push_back(tag + ":" + hook); }
    void step(const char* hook) {
        note(hook);
        if (failSteps)
            throw platform::Error(tag + " failed in " + hook);
    }
};

// A recorder that, on its turn in the frame, runs one action and then asks for the scene's
// component order, as Light::main does, which rebuilds the list after the action's changes.
class Walker : public Recorder {
public:
    // tag is declared in Recorder, so &Walker::tag is a std::string Recorder::*. The cast turns it
    // into a member pointer of Walker, the class this table describes.
    static void describe(FieldTable<Walker>& t) {
        t.field("tag", static_cast<std::string Walker::*>(&Walker::tag));
    }
    // Runs once: onUpdate() swaps it for nullptr before the call, so the next frame shows the
    // effect of the change without repeating it.
    std::function<void(Walker&)> act;
    // Makes the component end the frame from its own update, which the engine must refuse.
    bool endFrameInTurn = false;
    void onUpdate() override {
        // Noted first, so "w:update" stands before the lines that the action causes.
        Recorder::onUpdate();
        if (auto a = std::exchange(act, nullptr))
            a(*this);
        scene().componentOrder();
        if (endFrameInTurn)
            engine().endFrame();
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal().clear();
        world.registry().add<Recorder>("Recorder");
        world.registry().add<Walker>("Walker");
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
    // The first frame used 0.02 s of 0.0333 s and left 0.0133 s. With this frame's 0.0333 s that
    // makes 0.0467 s, enough for two physics steps.
    world.step();
    EXPECT_EQ(take(), (Lines{"a:physics", "a:physics", "a:update"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedAtFirstActivationBeforeEnable) {
    world.load(R"({"objects": [{"name": "A", "active": false,
                   "components": [{"type": "Recorder", "tag": "a"}]}]})");
    // Frames pass without a single hook, create included, because the object has not been active
    // yet.
    world.step(3);
    EXPECT_TRUE(take().empty());
    platform::Object* a = world.path("A");
    ASSERT_NE(a, nullptr);
    // setActive() calls create and enable at once, outside a frame; start waits for the next
    // frame.
    a->setActive(true);
    EXPECT_EQ(take(), (Lines{"a:create", "a:enable"}));
    // The three earlier frames add up to 0.1 s, exactly five physics steps, so this one begins
    // with nothing left over and makes one step.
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
    // With the frame above this makes 0.1 s, so the frame after re-enabling again holds one
    // physics step. No start line is due there, since start already ran in the first frame.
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
    // The starts of all four components come before the other lines of the frame. Their order is
    // depth first: the components of P as listed, then its child C, then Q.
    const Lines starts(lines.begin(), lines.begin() + 4);
    EXPECT_EQ(starts, (Lines{"p1:start", "p2:start", "c:start", "q:start"}));
}

TEST_F(LifecycleTest, FailedCreationIsLoggedAndOthersCarryOn) {
    // Set up before the load, because creation runs during it and the error is logged there.
    platform::LogCapture log;
    world.load(R"({"objects": [{"name": "A", "components": [
        {"type": "Recorder", "tag": "bad", "failCreate": true}, {"type": "Recorder", "tag": "good"}]}]})");
    EXPECT_TRUE(log.contains(platform::LogLevel::Error, "Recorder could not find its partner"));
    world.step();
    const Lines lines = take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "good:update"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "bad:update"), lines.end())
        << "the behaviour is kept";
}

TEST_F(LifecycleTest, AThrowingStepIsLoggedAndTheWalkGoesOnWithTheNextComponent) {
    platform::LogCapture log;
    world.load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "tag": "a"},
        {"type": "Recorder", "tag": "bad", "failSteps": true}]},
        {"name": "B", "components": [{"type": "Recorder", "tag": "b", "failSteps": true},
        {"type": "Recorder", "tag": "c"}]}]})");
    // Uses up the start lines. A frame as long as kFixedStep holds one physics step, which keeps
    // the expected list the same for each frame below.
    world.step(1, platform::Time::kFixedStep);
    take();
    // The second frame shows that a component that threw keeps its turn in later walks.
    for (int frame = 0; frame < 2; ++frame) {
        world.step(1, platform::Time::kFixedStep);
        const Lines lines = take();
        EXPECT_EQ(lines, (Lines{"a:physics", "bad:physics", "b:physics", "c:physics", "a:update",
                                "bad:update", "b:update", "c:update"}))
            << "frame " << frame;
    }
    // The log line joins the thrown text with the phase and the name of the object.
    EXPECT_TRUE(
        log.contains(platform::LogLevel::Error, "bad failed in physics (in physics step of 'A')"));
    EXPECT_TRUE(
        log.contains(platform::LogLevel::Error, "b failed in update (in frame step of 'B')"));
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
    // Ends the frame without running one, so the journal holds no step lines, only those of the
    // destruction. Child B goes with its parent, and each component is disabled before it is
    // destroyed.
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
    // 0.3333 s holds 16.67 steps of 0.02 s: 16 are run and 0.0133 s is left over.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "a:physics"), 16);
    EXPECT_NEAR(world.engine->time().deltaTime(), 1.0f / 3.0f, 1e-6);
    // Game time stands still, so no physics step falls due, yet update still runs once a frame.
    world.engine->time().setTimeScale(0.0f);
    world.step(5);
    lines = take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "a:physics"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "a:update"), 5);
}

// Objects before and after a walker that changes them in its turn; the pool's holder comes last.
struct WalkCase {
    const char* name;
    std::function<void(Walker&, platform::ObjectPool&)> act;
    // The whole journal of the frame in which act runs, with the lines written as that frame ends,
    // such as a destroy.
    Lines sameFrame;
    // The journal of the frame after, when newcomers get their start and take their turn in scene
    // order.
    Lines nextFrame;
};

// The rule behind the cases: an object woken, enabled or spawned during the walk waits for the
// next frame, even if its place is still ahead. One that is deactivated loses a turn it has not
// had yet, while one that is destroyed keeps its turn, because destruction waits for the end of
// the frame.
TEST_F(LifecycleTest, ChangesDuringTheFrameWalkNeverRepeatOrSkipATurn) {
    world.engine->assets().addPrefab(
        "Copy", nlohmann::json::parse(
                    R"({"name": "Copy", "components": [{"type": "Recorder", "tag": "p"}]})"));
    auto object = [](Walker& w, const char* name) { return w.scene().find(name); };
    // Sleeping objects are looked up by path, active ones by name.
    auto inactive = [](Walker& w, const char* name) { return w.scene().findPath(name); };
    const WalkCase cases[] = {
        {"wake an object before",
         [&](Walker& w, auto&) { inactive(w, "SleepBefore")->setActive(true); },
         {"b:update", "w:update", "sb:create", "sb:enable", "a:update"},
         {"sb:start", "sb:update", "b:update", "w:update", "a:update"}},
        {"wake an object after",
         [&](Walker& w, auto&) { inactive(w, "SleepAfter")->setActive(true); },
         {"b:update", "w:update", "sa:create", "sa:enable", "a:update"},
         {"sa:start", "b:update", "w:update", "a:update", "sa:update"}},
        {"enable a component after that never started",
         [&](Walker& w, auto&) { object(w, "Late")->getComponent<Recorder>()->setEnabled(true); },
         {"b:update", "w:update", "l:enable", "a:update"},
         {"l:start", "b:update", "w:update", "a:update", "l:update"}},
        {"disable an object before",
         [&](Walker& w, auto&) { object(w, "Before")->setActive(false); },
         {"b:update", "w:update", "b:disable", "a:update"},
         {"w:update", "a:update"}},
        {"disable an object after",
         [&](Walker& w, auto&) { object(w, "After")->setActive(false); },
         {"b:update", "w:update", "a:disable"},
         {"b:update", "w:update"}},
        {"destroy an object before",
         [&](Walker& w, auto&) { object(w, "Before")->destroy(); },
         {"b:update", "w:update", "a:update", "b:disable", "b:destroy"},
         {"w:update", "a:update"}},
        {"destroy an object after",
         [&](Walker& w, auto&) { object(w, "After")->destroy(); },
         {"b:update", "w:update", "a:update", "a:disable", "a:destroy"},
         {"b:update", "w:update"}},
        {"hand out a pooled copy",
         [](Walker&, platform::ObjectPool& pool) { pool.spawn({}, {}); },
         {"b:update", "w:update", "p:create", "p:enable", "a:update"},
         {"p:start", "b:update", "w:update", "a:update", "p:update"}},
    };
    // Each case loads the scene anew, so the changes of one do not reach the next.
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        world.load(R"({"objects": [
            {"name": "SleepBefore", "active": false, "components": [{"type": "Recorder", "tag": "sb"}]},
            {"name": "Before", "components": [{"type": "Recorder", "tag": "b"}]},
            {"name": "Walker", "components": [{"type": "Walker", "tag": "w"}]},
            {"name": "After", "components": [{"type": "Recorder", "tag": "a"}]},
            {"name": "Late", "components": [{"type": "Recorder", "tag": "l"}]},
            {"name": "SleepAfter", "active": false, "components": [{"type": "Recorder", "tag": "sa"}]}]})");
        // Late was created and enabled by the load but has not seen a frame, so its start is still
        // owed when a case enables it.
        world.find("Late")->getComponent<Recorder>()->setEnabled(false);
        platform::ObjectPool pool(*world.engine, world.engine->assets().prefab("Copy"), "Pool", 1);
        // Keeps physics lines out of the journal, so the expected lists hold updates and changes
        // only.
        world.engine->time().setTimeScale(0.0f);
        // Uses up the starts of the active recorders. A start line seen later belongs to an object
        // that joined during the walk.
        world.step();
        take();
        // Holds references to c and pool, which is fine because it runs in the next step, while
        // both are in scope.
        world.find("Walker")->getComponent<Walker>()->act = [&](Walker& w) { c.act(w, pool); };
        world.step();
        EXPECT_EQ(take(), c.sameFrame);
        world.step();
        EXPECT_EQ(take(), c.nextFrame);
    }
}

TEST_F(LifecycleTest, ReturningAPooledCopyDuringTheWalkSkipsItsTurn) {
    world.engine->assets().addPrefab(
        "Copy", nlohmann::json::parse(
                    R"({"name": "Copy", "components": [{"type": "Recorder", "tag": "p"}]})"));
    world.load(
        R"({"objects": [{"name": "Walker", "components": [{"type": "Walker", "tag": "w"}]}]})");
    platform::ObjectPool pool(*world.engine, world.engine->assets().prefab("Copy"), "Pool", 1);
    // Spawned before the first frame, so the copy's start is over when the walker acts.
    platform::Object* copy = pool.spawn({}, {});
    world.engine->time().setTimeScale(0.0f);
    world.step();
    take();
    // Deactivating a copy is what returns it to its pool. Its turn comes after the walker's, so it
    // has no update line in this frame.
    world.find("Walker")->getComponent<Walker>()->act = [copy](Walker&) { copy->setActive(false); };
    world.step();
    EXPECT_EQ(take(), (Lines{"w:update", "p:disable"}));
    // The same pointer shows that the copy is handed out again and no second one is made.
    EXPECT_EQ(pool.spawn({}, {}), copy) << "back in its pool at the end of the frame";
}

TEST_F(LifecycleTest, EndingTheFrameInsideTheWalkIsCaught) {
    if (!TAPSTOP_ASSERTIONS)
        GTEST_SKIP() << "a build without assertions";
    // The threadsafe style runs the death check in a freshly started copy of the test program, not
    // in a plain fork of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    world.load(
        R"({"objects": [{"name": "Walker", "components": [{"type": "Walker", "tag": "w"}]}]})");
    world.find("Walker")->getComponent<Walker>()->endFrameInTurn = true;
    EXPECT_DEATH(world.step(), "inside a walk");
}

} // namespace
