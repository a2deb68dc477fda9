/*
 * Tests the debug panel, which tunes the gravity, car bounce, speed limit and collision force of a
 * level. The fixture's tests add the panel to a small JSON level and follow values from the
 * preferences or the sliders through DebugMode into the physics world, the GameController and the
 * labels. Preferences have to be set before the scene loads, because the panel applies them as it
 * starts. A further test loads the first level's own scene file, and the last one checks the
 * number format alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/PrefKeys.h"
#include "game/LevelScene.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "ui/DebugMode.h"

namespace {

using tapstop::test::json;
using tapstop::test::LevelWorld;

// The level scene with the debug panel under "GUI": an opener, and a dialog with the four
// sliders (gravity 0..30, bounce 0..1, speed 0..40, collision force 0..2000) and their labels.
json sceneWithPanel() {
    json scene = tapstop::test::levelScene();
    // The indices here and below rely on the object order of levelScene(): the second object's
    // second component gets an empty Position list, and the third object, GUI, takes the panel as
    // a child.
    scene["objects"][1]["components"][1]["Position"] = json::array();
    json dialog = {{"name", "Dialog"}, {"children", json::array()}};
    // The bounciness of 0.5 differs from the panel's default of 0.1, so a test can tell a tuned
    // material from one that merely kept its data.
    json panel = {{"type", "DebugMode"},
                  {"CarPhysicMaterial", {{"name", "Car"}, {"bounciness", 0.5}, {"friction", 0.1}}},
                  {"ShowGo", "GUI/Debug/Show"},
                  {"DialogGo", "GUI/Debug/Dialog"}};
    struct Row {
        const char* name;
        float max;
        const char* slider;
        const char* label;
    };
    // A row's name serves three times: as the slider object's name, as the DebugMode method the
    // slider calls, and, with "Label" added, as the name of the text object. The other two strings
    // are the panel's own binding fields.
    for (const Row& r :
         {Row{"GravityStrength", 30, "GravitySider", "GravityStrengthText"},
          Row{"CarBounce", 1, "BounceSider", "CarBounceText"},
          Row{"CarSpeed", 40, "SpeedSider", "CarSpeedText"},
          Row{"CollisionForce", 2000, "CollisionForceSider", "CollisionForceText"}}) {
        const std::string name = r.name;
        // The extra braces matter to nlohmann::json: a list of string-keyed pairs becomes an
        // object, and one more pair of braces around it makes an array with that object as its one
        // element, which "components" and "onValueChanged" need here.
        dialog["children"].push_back(
            {{"name", name},
             {"components",
              {{{"type", "Slider"},
                {"minValue", 0},
                {"maxValue", r.max},
                {"onValueChanged",
                 {{{"target", "GUI/Debug"}, {"component", "DebugMode"}, {"method", name}}}}}}}});
        dialog["children"].push_back(
            {{"name", name + "Label"}, {"components", {{{"type", "Text"}, {"text", "?"}}}}});
        // Bindings are scene paths, so they must match the names given to the two children above.
        panel[r.slider] = "GUI/Debug/Dialog/" + name;
        panel[r.label] = "GUI/Debug/Dialog/" + name + "Label";
    }
    scene["objects"][2]["children"].push_back(
        {{"name", "Debug"},
         {"components", {panel}},
         {"children", {{{"name", "Show"}, {"active", false}}, dialog}}});
    return scene;
}

// Holds one world and the lookups the tests share. The lookups use what they find at once, so
// start() has to come first.
class DebugModeTest : public ::testing::Test {
protected:
    // Loads the scene and runs its first frame, with the panel offered or not.
    void start(LevelWorld& w, bool unlocked) {
        // Stored ahead of loadJson, so that the key is already there when the panel starts.
        if (unlocked)
            w.engine->prefs().setInt(PrefKeys::kDebugDialogUnlock, 1);
        w.loadJson(sceneWithPanel());
        w.step();
    }
    DebugMode& panel(LevelWorld& w) { return *w.path("GUI/Debug")->getComponent<DebugMode>(); }
    std::string label(LevelWorld& w, const char* row) {
        return w.path(std::string("GUI/Debug/Dialog/") + row + "Label")
            ->getComponent<platform::Text>()
            ->text;
    }
    platform::Slider& slider(LevelWorld& w, const char* row) {
        return *w.path(std::string("GUI/Debug/Dialog/") + row)->getComponent<platform::Slider>();
    }

    LevelWorld world;
};

TEST_F(DebugModeTest, WithoutTheUnlockKeyThePanelLeavesButTheDefaultsApply) {
    // The sideways components are not zero, so the check below would notice if the panel overwrote
    // the whole vector.
    world.engine->physics().setGravity({1.0f, -3.0f, 2.0f});
    start(world, false);
    EXPECT_FALSE(world.path("GUI/Debug")->activeSelf());
    EXPECT_EQ(world.engine->physics().gravity(), glm::vec3(1.0f, -9.81f, 2.0f))
        << "only the vertical component is tuned";
    const platform::PhysicsMaterial& car = world.engine->physics().material("Car");
    // The default of 0.1 has replaced the 0.5 from the scene data.
    EXPECT_FLOAT_EQ(car.bounciness, 0.1f);
    EXPECT_FLOAT_EQ(car.friction, 0.1f) << "made from the panel's data, not the engine's defaults";
    EXPECT_FLOAT_EQ(world.gc().CarSettingsOverwrite.SpeedLimit, 13.0f);
    EXPECT_FLOAT_EQ(world.gc().CarSettingsOverwrite.CollisionForce, 0.0f);
    // The label carries the sign of the applied gravity, while the preference and the slider hold
    // the positive strength.
    EXPECT_EQ(label(world, "GravityStrength"), "-9.81");
    EXPECT_EQ(label(world, "CarSpeed"), "13");
    for (const char* key : {PrefKeys::kDebugGravityStrength, PrefKeys::kDebugCarSpeed})
        EXPECT_FALSE(world.engine->prefs().hasKey(key)) << "nothing is stored until Save or Reset";
}

TEST_F(DebugModeTest, StoredValuesOutsideTheRangesApplyAndSaveAsTheNearestLimits) {
    platform::Preferences& prefs = world.engine->prefs();
    // Gravity 55 is cut to 30, speed -4 to 0 and force 2500 to 2000, while bounce 0.75 lies inside
    // its range and passes unchanged.
    prefs.setFloat(PrefKeys::kDebugGravityStrength, 55.0f);
    prefs.setFloat(PrefKeys::kDebugCarBounce, 0.75f);
    prefs.setFloat(PrefKeys::kDebugCarSpeed, -4.0f);
    prefs.setFloat(PrefKeys::kDebugCollisionForce, 2500.0f);
    start(world, true);
    EXPECT_FLOAT_EQ(world.engine->physics().gravity().y, -30.0f);
    EXPECT_FLOAT_EQ(world.engine->physics().material("Car").bounciness, 0.75f);
    EXPECT_FLOAT_EQ(world.gc().CarSettingsOverwrite.SpeedLimit, 0.0f);
    EXPECT_FLOAT_EQ(world.gc().CarSettingsOverwrite.CollisionForce, 2000.0f);
    EXPECT_EQ(label(world, "GravityStrength"), "-30");

    panel(world).Save();
    // Save writes the limited values, and gravity goes back as 30 although -30 is what the physics
    // world has.
    EXPECT_FLOAT_EQ(prefs.getFloat(PrefKeys::kDebugGravityStrength), 30.0f);
    EXPECT_FLOAT_EQ(prefs.getFloat(PrefKeys::kDebugCarBounce), 0.75f);
    EXPECT_FLOAT_EQ(prefs.getFloat(PrefKeys::kDebugCarSpeed), 0.0f);
    EXPECT_FLOAT_EQ(prefs.getFloat(PrefKeys::kDebugCollisionForce), 2000.0f);
    // The sum counts the one notification whether it still waits in the queue or is already in
    // use.
    EXPECT_EQ(world.gui().NotifyQueue.size() + world.gui().notify_use, 1u);
    EXPECT_EQ(
        world.path("GUI/Notification/MsgHolder/mask/msg")->getComponent<platform::Text>()->text,
        "Debug settings has been saved");
}

TEST_F(DebugModeTest, SlidersApplyAtOnceAndSavedValuesReachTheNextRun) {
    start(world, true);
    // setValue runs the slider's onValueChanged binding, which calls the DebugMode method of the
    // same name. No frame is stepped before the checks, so the effect has to come within the call.
    slider(world, "GravityStrength").setValue(2.5f);
    slider(world, "CarBounce").setValue(0.9f);
    slider(world, "CarSpeed").setValue(31.0f);
    slider(world, "CollisionForce").setValue(400.0f);
    EXPECT_FLOAT_EQ(world.engine->physics().gravity().y, -2.5f);
    EXPECT_FLOAT_EQ(world.engine->physics().material("Car").bounciness, 0.9f);
    EXPECT_FLOAT_EQ(world.gc().CarSettingsOverwrite.SpeedLimit, 31.0f);
    EXPECT_FLOAT_EQ(world.gc().CarSettingsOverwrite.CollisionForce, 400.0f);
    EXPECT_EQ(label(world, "GravityStrength"), "-2.5");
    EXPECT_EQ(label(world, "CarBounce"), "0.9");
    panel(world).Save();

    // The second world reads the same preferences file while the first is still alive, so Save
    // itself must have written the values out; nothing can wait for the first world's end.
    LevelWorld next(1, world.engine->prefs().filePath());
    start(next, true);
    EXPECT_FLOAT_EQ(next.engine->physics().gravity().y, -2.5f);
    EXPECT_FLOAT_EQ(next.gc().CarSettingsOverwrite.SpeedLimit, 31.0f);
    EXPECT_FLOAT_EQ(slider(next, "CollisionForce").value(), 400.0f);

    panel(next).Reset();
    EXPECT_FLOAT_EQ(next.engine->physics().gravity().y, -9.81f);
    EXPECT_FLOAT_EQ(next.engine->physics().material("Car").bounciness, 0.1f);
    EXPECT_FLOAT_EQ(next.gc().CarSettingsOverwrite.SpeedLimit, 13.0f);
    // The fallback of -1 tells a stored 0 from a missing key, so this proves that Reset stores the
    // defaults as well as applying them.
    EXPECT_FLOAT_EQ(next.engine->prefs().getFloat(PrefKeys::kDebugCollisionForce, -1.0f), 0.0f);
}

TEST_F(DebugModeTest, ShowFreezesTheRunAndHideLeavesItRunningEvenFromAPause) {
    start(world, true);
    platform::Object& opener = *world.path("GUI/Debug/Show");
    platform::Object& dialog = *world.path("GUI/Debug/Dialog");
    EXPECT_TRUE(world.path("GUI/Debug")->activeSelf());
    EXPECT_TRUE(opener.activeSelf());
    EXPECT_FALSE(dialog.activeSelf());

    // Starts from a running scale, so the 0 below can come from Show alone.
    world.engine->time().setTimeScale(1.0f);
    panel(world).Show();
    EXPECT_EQ(world.engine->time().timeScale(), 0.0f);
    EXPECT_TRUE(dialog.activeSelf());
    EXPECT_FALSE(opener.activeSelf());

    panel(world).Hide();
    // The run is already paused when the panel opens. Hide still ends at scale 1, so it does not
    // put back the scale that Show found.
    world.gc().pauseGame();
    panel(world).Show();
    panel(world).Hide();
    EXPECT_EQ(world.engine->time().timeScale(), 1.0f);
    EXPECT_FALSE(dialog.activeSelf());
    EXPECT_TRUE(opener.activeSelf());
}

// The panel as the first level's interface carries it: every binding resolves, the opener shows
// only with the key, the sliders reach the run and the dialog shows the frame rate.
TEST(DebugModeLevelTest, TheFirstLevelOffersThePanelOnlyWithTheKey) {
    for (bool unlocked : {false, true}) {
        SCOPED_TRACE(unlocked);
        // Each pass has its own world, so the key set in the second pass cannot affect the first
        // and no tuned value carries over.
        LevelWorld world;
        if (unlocked)
            world.engine->prefs().setInt(PrefKeys::kDebugDialogUnlock, 1);
        auto& e = *world.engine;
        e.activateScene(
            e.scenes().loader().loadFile("Level_01", e.assets().find("scenes/Level_01.json")));
        world.step();
        EXPECT_FLOAT_EQ(world.gc().CarSettingsOverwrite.SpeedLimit, 13.0f);
        platform::Object* panel = world.path("GUI/Debug");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->activeSelf(), unlocked);
        if (!unlocked)
            continue;
        EXPECT_TRUE(world.path("GUI/Debug/Show")->activeSelf());
        panel->getComponent<DebugMode>()->Show();
        world.step();
        EXPECT_TRUE(world.path("GUI/Debug/Dialog")->activeSelf());
        // rfind with position 0 matches at the very start or not at all, so this tests the prefix
        // and leaves the measured rate open.
        EXPECT_EQ(world.path("GUI/Debug/Dialog/FPS")
                      ->getComponent<platform::Text>()
                      ->text.rfind("FPS(2): ", 0),
                  0u);
        // The level's own scene names these objects with "Slider" and "Value" endings, unlike the
        // small scene built above.
        world.path("GUI/Debug/Dialog/GravityStrengthSlider")
            ->getComponent<platform::Slider>()
            ->setValue(3.0f);
        EXPECT_FLOAT_EQ(e.physics().gravity().y, -3.0f);
        EXPECT_EQ(world.path("GUI/Debug/Dialog/GravityStrengthValue")
                      ->getComponent<platform::Text>()
                      ->text,
                  "-3");
    }
}

TEST(DebugModeLabelTest, ShortestDecimalFormWithUpToSevenDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // Seven significant digits round 1234567.8 to 1234568 and 2.3456789 to 2.345679. They also
    // hide the float error in 0.1, and whole values such as 13 get no decimal point.
    for (const Case& c :
         {Case{9.81f, "9.81"}, Case{13.0f, "13"}, Case{0.1f, "0.1"}, Case{0.0f, "0"},
          Case{1234567.8f, "1234568"}, Case{2.3456789f, "2.345679"}})
        EXPECT_EQ(DebugMode::label(c.value), c.text) << c.value;
}

} // namespace
