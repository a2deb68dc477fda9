/*
 * Loads small JSON scenes into a fresh TestWorld and checks the objects that come out, the wording
 * of the errors, the size limits and the frame in which a scene change takes effect. Holder
 * carries one field of each kind under test, and the describe functions and the enum table tell
 * the codec the JSON names. The fixture registers Holder before each test so scenes can use it as
 * a component type, and errorOf turns a refused load into text to search. Tests that load a scene
 * by name write real files to the temporary directory and step the world, because the switch
 * happens at a frame's end.
 */
#include <gtest/gtest.h>

#include "platform/scene/FieldCodec.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/Assert.h"
#include "platform/core/Error.h"
#include "platform/core/Scene.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestWorld.h"

namespace {

// Used inside a vector, so that values and errors pass through an array and a record: a bad number
// in the first lane is reported at lanes/0/End/1.
struct Lane {
    glm::vec3 Start{0.0f};
    glm::vec3 End{0.0f};
};
enum class Mood { Calm, Angry };

} // namespace

// A specialisation must stand in a namespace that encloses the template, so the unnamed namespace
// is closed around this one and the next.
template <> struct platform::RecordFields<Lane> {
    static void describe(FieldTable<Lane>& t) {
        t.field("Start", &Lane::Start).field("End", &Lane::End);
    }
};
template <> struct platform::EnumNames<Mood> {
    // The order of the entries is visible to users: a bad value is answered with "expected one of
    // Calm, Angry". The array size has to grow with the enum.
    static constexpr std::array<std::pair<const char*, Mood>, 2> entries{
        {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}}};
};

namespace {

// The defaults differ from the values in the first test's JSON, so a field the loader skipped
// would fail its check there.
class Holder : public platform::Component {
public:
    float speed = 1.0f;
    int count = 0;
    std::string label;
    Mood mood = Mood::Calm;
    std::vector<Lane> lanes;
    // Written in JSON as a string, either a name or a path such as "GUI/Score". It may name an
    // object that comes later in the file, so it can only be filled once the objects exist.
    platform::Object* target = nullptr;
    // Also written as an object's name, but it resolves to the Holder on that object; an object
    // without one is an error, not a null pointer.
    Holder* partner = nullptr;
    platform::PrefabRef prefab;
    static void describe(platform::FieldTable<Holder>& t) {
        t.field("speed", &Holder::speed)
            .field("count", &Holder::count)
            .field("label", &Holder::label)
            .field("mood", &Holder::mood)
            .field("lanes", &Holder::lanes)
            .field("target", &Holder::target)
            .field("partner", &Holder::partner)
            .field("prefab", &Holder::prefab);
    }
};

class SceneLoaderTest : public ::testing::Test {
protected:
    // Without this, each scene below that uses a Holder would be refused with "unknown component
    // type".
    void SetUp() override { world.registry().add<Holder>("Holder"); }
    // Gives an empty string when the load succeeds, so comparing with "" means "this scene loads".
    // Only platform::Error is caught; another exception type escapes and fails the test. Calls
    // within one test share the world, and with it the templates added so far.
    std::string errorOf(const std::string& json) {
        try {
            world.load(json);
        } catch (const platform::Error& e) {
            return e.what();
        }
        return "";
    }
    tapstop::test::TestWorld world;
};

TEST_F(SceneLoaderTest, FieldsRecordsEnumsAndReferencesAreFilledBeforeCreation) {
    // The template has to be in the library before the load, since both the "prefab" field and the
    // "template" entry look it up by name.
    world.engine->assets().addPrefab("Cone",
                                     nlohmann::json::parse(R"({"name": "Cone", "tag": "Prop"})"));
    world.load(R"({"objects": [
        {"name": "GUI", "children": [{"name": "Score"}]},
        {"name": "H", "layer": 9, "tag": "Vehicle", "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0]},
         "components": [{"type": "Holder", "speed": 2.5, "count": 3, "label": "hi", "mood": "Angry",
                         "lanes": [{"Start": [0, 0, 0], "End": [0, 0, 10]}],
                         "target": "GUI/Score", "partner": "H2", "prefab": "Cone"}]},
        {"name": "H2", "components": [{"type": "Holder"}]},
        {"template": "Cone", "name": "PlacedCone", "transform": {"position": [5, 0, 0]}}]})");
    platform::Object* h = world.find("H");
    ASSERT_NE(h, nullptr);
    auto* c = h->getComponent<Holder>();
    EXPECT_EQ(c->speed, 2.5f);
    EXPECT_EQ(c->count, 3);
    EXPECT_EQ(c->label, "hi");
    EXPECT_EQ(c->mood, Mood::Angry);
    ASSERT_EQ(c->lanes.size(), 1u);
    EXPECT_EQ(c->lanes[0].End.z, 10.0f);
    EXPECT_EQ(c->target, world.path("GUI/Score"));
    // H2 stands after H in the file, so this also covers a reference to an object not yet made
    // when the field was read.
    EXPECT_EQ(c->partner, world.find("H2")->getComponent<Holder>());
    ASSERT_TRUE(c->prefab);
    EXPECT_EQ(h->layer(), 9);
    EXPECT_EQ(h->tag(), "Vehicle");
    EXPECT_NEAR(h->transform().yaw(), 90.0f, 1e-3);
    platform::Object* cone = world.find("PlacedCone");
    ASSERT_NE(cone, nullptr);
    // The tag comes from the template, while the entry that places it overrides the name and adds
    // the position.
    EXPECT_EQ(cone->tag(), "Prop");
    EXPECT_EQ(cone->transform().position().x, 5.0f);
}

TEST_F(SceneLoaderTest, ErrorsNameTheFileTheJsonPathAndTheProblem) {
    // The fragment is searched for anywhere in the message, so only the first case spells out the
    // "<Test>: " prefix.
    struct Case {
        const char* json;
        const char* fragment;
    };
    // Paths count from zero, so /objects/1 is the second object. An int ends at 2147483647: one
    // more is out of range, also when written as 2147483648.0, while 2.5 is refused for its kind
    // and not its size. 1e39 fits a double but not a float, whose largest value is about 3.4e38.
    const Case cases[] = {
        {R"({"objects": [{"name": "H", "components": [{"type": "Holder", "sped": 1}]}]})",
         "<Test>: /objects/0/components/0/sped: unknown field \"sped\""},
        {R"({"objects": [{"name": "H", "components": [{"type": "Holder", "speed": "fast"}]}]})",
         "/objects/0/components/0/speed: expected a number, found a string"},
        {R"({"objects": [{"name": "H", "components": [{"type": "Holder", "target": "Nowhere/Else"}]}]})",
         "/objects/0/components/0/target: reference \"Nowhere/Else\" names no object"},
        {R"({"objects": [{"name": "A"}, {"name": "H", "components": [{"type": "Holder", "partner": "A"}]}]})",
         "/objects/1/components/0/partner: object \"A\" has no component of the required type"},
        {R"({"objects": [{"name": "H", "components": [{"type": "Holder", "lanes": [{"Start": [0, 0]}]}]}]})",
         "/objects/0/components/0/lanes/0/Start: expected an array of 3 numbers"},
        {R"({"objects": [{"name": "H", "components": [{"type": "Holder", "mood": "Sleepy"}]}]})",
         "unknown value \"Sleepy\" (expected one of Calm, Angry)"},
        {R"({"objects": [{"name": "H", "components": [{"type": "Nope"}]}]})",
         "/objects/0/components/0/type: unknown component type \"Nope\""},
        {R"({"objects": [{"name": "H", "layer": 40}]})",
         "/objects/0/layer: layer 40 is outside 0 to 31"},
        {R"({"objects": [{"template": "Missing"}]})",
         "/objects/0/template: Template 'Missing' not found"},
        // Numbers that would wrap or convert out of range.
        {R"({"objects": [{"components": [{"type": "Holder", "count": 2147483648}]}]})",
         "/objects/0/components/0/count: value 2147483648 is outside the range -2147483648 to "
         "2147483647"},
        {R"({"objects": [{"components": [{"type": "Holder", "count": -2147483649}]}]})",
         "count: value -2147483649 is outside the range"},
        {R"({"objects": [{"components": [{"type": "Holder", "count": 18446744073709551615}]}]})",
         "count: value 18446744073709551615 is outside the range"},
        {R"({"objects": [{"components": [{"type": "Holder", "count": 2147483648.0}]}]})",
         "count: value 2147483648.0 is outside the range"},
        {R"({"objects": [{"components": [{"type": "Holder", "count": 2.5}]}]})",
         "count: expected an integer, found a number"},
        {R"({"objects": [{"components": [{"type": "Holder", "speed": 1e39}]}]})",
         "speed: value 1e+39 is outside the range of a number"},
        {R"({"objects": [{"components": [{"type": "Holder", "lanes": [{"End": [0, -1e39, 0]}]}]}]})",
         "lanes/0/End/1: value -1e+39 is outside the range of a number"},
    };
    // The message loads the scene a second time, but it is built only when the check fails.
    for (const Case& c : cases)
        EXPECT_NE(errorOf(c.json).find(c.fragment), std::string::npos)
            << c.json << "\n  gave: " << errorOf(c.json);
}

TEST_F(SceneLoaderTest, IntegersAtTheEdgesOfTheirRangeLoad) {
    world.load(
        R"({"objects": [{"name": "Lo", "components": [{"type": "Holder", "count": -2147483648}]},
                               {"name": "Hi", "components": [{"type": "Holder", "count": 2147483647.0}]}]})");
    // C++ reads -2147483648 as minus applied to 2147483648, which does not fit an int; the
    // subtraction keeps the expression an int.
    EXPECT_EQ(world.find("Lo")->getComponent<Holder>()->count, -2147483647 - 1);
    // The file says 2147483647.0, so a whole number with a decimal point counts as an integer. It
    // must not pass through a float on the way, which would round it to 2147483648.
    EXPECT_EQ(world.find("Hi")->getComponent<Holder>()->count, 2147483647);
}

// Limits that keep hostile files from exhausting the stack or memory, each named in the error.
TEST_F(SceneLoaderTest, NestingAndObjectLimitsRefuseTheSceneWithThePath) {
    // Builds the nest from the inside out: chain(1) is the leaf alone, chain(3) wraps it twice.
    // The level count therefore includes the leaf.
    auto chain = [](int levels) {
        std::string s = R"({"name": "Leaf"})";
        for (int i = 0; i < levels - 1; ++i)
            s = R"({"children": [)" + s + "]}";
        return R"({"objects": [)" + s + "]}";
    };
    // A nest exactly at the limit still loads; one level more is refused.
    EXPECT_EQ(errorOf(chain(platform::SceneLoader::kMaxObjectDepth)), "");
    EXPECT_NE(errorOf(chain(platform::SceneLoader::kMaxObjectDepth + 1))
                  .find("/objects/0/children/0/children/0/"),
              std::string::npos);
    // The text holds the limit as a number, so changing kMaxObjectDepth means changing this line
    // too.
    EXPECT_NE(errorOf(chain(platform::SceneLoader::kMaxObjectDepth + 1))
                  .find("objects nest more than 128 deep"),
              std::string::npos);

    // A template that places itself would expand without end; the depth limit is what stops it.
    world.engine->assets().addPrefab(
        "Self", nlohmann::json::parse(R"({"children": [{"template": "Self"}]})"));
    EXPECT_NE(errorOf(R"({"objects": [{"template": "Self"}]})").find("nest more than"),
              std::string::npos);

    // Eight templates, each placing the next eight times: 8^8 objects.
    for (int i = 0; i < 8; ++i) {
        // The nest is only nine deep, Fan0 to Fan8, so the depth limit does not apply and the
        // object count has to stop the load.
        nlohmann::json children = nlohmann::json::array();
        for (int k = 0; k < 8; ++k)
            children.push_back({{"template", "Fan" + std::to_string(i + 1)}});
        // Fan0 is added while Fan1 does not exist yet, so a template's references are looked up at
        // load time, not here.
        world.engine->assets().addPrefab("Fan" + std::to_string(i), {{"children", children}});
    }
    world.engine->assets().addPrefab("Fan8", {{"name", "Leaf"}});
    EXPECT_NE(errorOf(R"({"objects": [{"template": "Fan0"}]})")
                  .find("more than 50000 objects in one scene"),
              std::string::npos);

    // Few objects, each with thousands of components: the template data is what multiplies.
    nlohmann::json heavy = {{"components", nlohmann::json::array()}};
    // One "Heavies" is 100 copies of 4000 components, 400,000 in all, and loads. Two make 800,000
    // and are refused, though the scene has only about 200 objects, far below the object limit.
    for (int i = 0; i < 4000; ++i)
        heavy["components"].push_back({{"type", "Holder"}});
    world.engine->assets().addPrefab("Heavy", heavy);
    nlohmann::json placing = {{"children", nlohmann::json::array()}};
    for (int i = 0; i < 100; ++i)
        placing["children"].push_back({{"template", "Heavy"}});
    world.engine->assets().addPrefab("Heavies", placing);
    EXPECT_EQ(errorOf(R"({"objects": [{"template": "Heavies"}]})"), "");
    const std::string tooMuch =
        errorOf(R"({"objects": [{"template": "Heavies"}, {"template": "Heavies"}]})");
    // The limit is met while a copy of Heavy is being made, so the error names that template and
    // its root path, not the scene.
    EXPECT_NE(tooMuch.find("<Heavy>: /: more than 1000000 values of template data in one scene"),
              std::string::npos)
        << tooMuch;
}

TEST_F(SceneLoaderTest, TemplateReferencesAreRelativeToEachCopy) {
    world.engine->assets().addPrefab("Pair", nlohmann::json::parse(R"({"name": "Pair",
        "components": [{"type": "Holder", "target": "Child"}], "children": [{"name": "Child"}]})"));
    // Both copies say "Child", so the name has to be searched for below the copy that holds it; a
    // search of the whole scene could not tell the two apart.
    world.load(
        R"({"objects": [{"template": "Pair", "name": "One"}, {"template": "Pair", "name": "Two"}]})");
    for (const char* name : {"One", "Two"}) {
        platform::Object* o = world.find(name);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getComponent<Holder>()->target, o->findChild("Child")) << name;
    }
}

TEST_F(SceneLoaderTest, BackgroundLoadReportsProgressThenActivatesWhenAllowed) {
    // The process id keeps test processes that run at the same time out of each other's
    // directories.
    const auto dir =
        std::filesystem::temp_directory_path() / ("tapstop-scenes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "Next.json")
        << R"({"objects": [{"name": "Marker", "components": [{"type": "Holder"}]}]})";
    // roots() gives a const reference, so the cast is needed to put the temporary directory first,
    // where scenes/Next.json is found before any other root is tried.
    auto& assetRoots = const_cast<std::vector<std::string>&>(world.engine->assets().roots());
    assetRoots.insert(assetRoots.begin(), dir.string());
    world.engine->scenes().registerScene("Next");
    int loadedEvents = 0;
    // Counts events for Next alone, so the load of the empty scene below does not disturb the
    // total.
    world.engine->sceneLoaded().subscribe(
        [&](platform::Scene& s) { loadedEvents += s.name() == "Next"; });

    world.load(R"({"objects": []})");
    auto load = world.engine->scenes().loadSceneAsync("Next");
    // With activation held back, a finished load stops at 0.9 and the old scene stays current.
    load->setAllowSceneActivation(false);
    // The worker thread prepares in the background; give it up to 20 s of wall time on a busy
    // machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (load->progress() < 0.9f && std::chrono::steady_clock::now() < deadline) {
        EXPECT_GE(load->progress(), 0.0f);
        EXPECT_LE(load->progress(), 0.9f);
        world.step();
        std::this_thread::yield();
    }
    // Three more frames show that the load waits for permission, not just for time to pass.
    world.step(3);
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(world.engine->scene().name(), "Test");
    load->setAllowSceneActivation(true);
    world.step();
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(world.engine->scene().name(), "Next");
    EXPECT_NE(world.find("Marker"), nullptr);
    EXPECT_EQ(loadedEvents, 1);
    std::filesystem::remove_all(dir);
}

// However slow the worker, a load in step with the frames takes the same frames: progress 0 in
// the frame that asks, 0.9 in the next, and the new scene after that frame's end.
TEST_F(SceneLoaderTest, ALoadInStepWithTheFramesTakesTheSameFramesEveryTime) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tapstop-instep-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "Next.json")
        << R"({"objects": [{"name": "Marker", "components": [{"type": "Holder"}]}]})";
    // The text breaks off after "name":, so it cannot be parsed.
    std::ofstream(dir / "scenes" / "Broken.json") << R"({"objects": [{"name": )";
    auto& assetRoots = const_cast<std::vector<std::string>&>(world.engine->assets().roots());
    assetRoots.insert(assetRoots.begin(), dir.string());
    auto& scenes = world.engine->scenes();
    scenes.registerScene("Next");
    scenes.registerScene("Broken");
    scenes.setLoadsInStepWithFrames(true);

    // Worker timing differs from run to run; three runs must still give the same frames.
    for (int run = 0; run < 3; ++run) {
        // Makes "Test" the current scene again, which the name check after the first step relies
        // on.
        world.load(R"({"objects": []})");
        auto load = scenes.loadSceneAsync("Next");
        EXPECT_FLOAT_EQ(load->progress(), 0.0f) << "the worker has not started";
        world.step();
        EXPECT_FLOAT_EQ(load->progress(), 0.9f);
        EXPECT_FALSE(load->isDone());
        EXPECT_EQ(world.engine->scene().name(), "Test");
        world.step();
        EXPECT_TRUE(load->isDone());
        EXPECT_EQ(world.engine->scene().name(), "Next");
    }
    // A scene that cannot be prepared ends its load the same way, with no scene change.
    world.load(R"({"objects": []})");
    auto broken = scenes.loadSceneAsync("Broken");
    world.step(2);
    // A failed load is done as well, so isDone() alone does not mean success; error() tells the
    // two apart.
    EXPECT_TRUE(broken->isDone());
    EXPECT_FALSE(broken->error().empty());
    EXPECT_EQ(world.engine->scene().name(), "Test");
    std::filesystem::remove_all(dir);
}

TEST_F(SceneLoaderTest, ImmediateLoadReplacesTheSceneAtTheEndOfTheFrame) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("tapstop-immediate-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << R"({"objects": [{"name": "New"}]})";
    world.engine->scenes().registerScene("Next", file.string());
    world.engine->scenes().registerScene("Test2", "");
    world.load(R"({"objects": [{"name": "Old"}]})");
    // Both failures throw at the call itself, an unknown name and a name registered without a
    // file, and leave the current scene in place.
    EXPECT_THROW(world.engine->scenes().loadScene("Unknown"), platform::Error);
    EXPECT_THROW(world.engine->scenes().loadScene("Test2"), platform::Error) << "no data file";

    world.engine->scenes().loadScene("Next");
    EXPECT_NE(world.find("Old"), nullptr) << "the old scene stays until the frame ends";
    world.step();
    EXPECT_EQ(world.engine->scene().name(), "Next");
    EXPECT_NE(world.find("New"), nullptr);
    EXPECT_EQ(world.find("Old"), nullptr);
    std::filesystem::remove(file);
}

// Slots of references point into the vectors the load filled: one that moves before the
// references are resolved is a mistake in a codec, caught by an assertion.
TEST_F(SceneLoaderTest, AFilledVectorThatMovesBeforeResolvingIsCaught) {
    if (!TAPSTOP_ASSERTIONS)
        GTEST_SKIP() << "a build without assertions";
    // This style starts the test program afresh for the child process instead of only forking,
    // which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::Scene scene("Pins");
    platform::LoadContext ctx("pins.json", scene, world.engine->assets(), world.registry());
    std::vector<platform::Object*> slots(1);
    // Notes where the vector's storage is now, so a vector may be pinned only once it has its
    // final size.
    ctx.pin(slots);
    // Growing from 1 to 4096 slots exceeds the capacity and forces new storage. A resize within
    // the capacity would leave the slots where they were.
    slots.resize(4096);
    // The assertion ends a child process, so the test run itself goes on.
    EXPECT_DEATH(ctx.resolve(), "a vector with deferred reference slots moved");
}

} // namespace
