/*
 * Plays Level_01 without a player until it crashes, with a replay recorder fed by the run
 * recorder's event tap, and then builds a crash replay from that recording. The replay runs in an
 * engine of its own, so its scene is examined twice: before the first step, with the crash still
 * ahead, and after the last one, with the crash played out.
 */
#include <gtest/gtest.h>

#include "common/PrefKeys.h"
#include "game/GameController.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/SceneManager.h"
#include "platform/widgets/Text.h"
#include "runner/CrashReplay.h"
#include "runner/GameSetup.h"
#include "runner/Options.h"
#include "runner/ReplayRecorder.h"
#include "runner/RunRecorder.h"
#include "support/TempFolder.h"
#include "vehicles/Engine.h"

namespace {

class CrashReplayTest : public ::testing::Test {
protected:
    tapstop::test::TempFolder folder_{"tapstop-crash"};
    // Members are initialised in the order of declaration, so the folder has to stand above the
    // path taken from it.
    const std::string dir_ = folder_.path();
};

// Looks at direct children only; a marker deeper in the hierarchy does not count.
bool marked(platform::Object& o) {
    for (auto* child : o.transform().children())
        if (child->object().name() == "ReplayMarker")
            return true;
    return false;
}

// Without a player, Level_01's traffic crashes sooner or later.
TEST_F(CrashReplayTest, StartsEightSecondsBeforeTheCrashWithTheCrashedVehiclesMarked) {
    tapstop::Options options;
    options.dataDir = dir_;
    options.seed = 7;
    platform::SteppedClock clock;
    auto engine = tapstop::makeGameEngine(options, &clock, nullptr);
    // The help counts as already shown, so that it does not hold the run.
    for (const char* key : PrefKeys::kHelpShownKeys)
        engine->prefs().setInt(key, 1);
    tapstop::RunRecorder recorder(*engine, "");
    tapstop::ReplayRecorder recording(*engine, options, "Level_01", dir_ + "/replays");
    // The tap is set before the scene is activated, so the recording also gets the events of the
    // start.
    recorder.setEventTap(
        [&recording](std::string_view e, const nlohmann::json& d) { recording.gameEvent(e, d); });
    engine->activateScene(engine->scenes().build("Level_01"));
    // Crash frame 0 means no crash yet; the limit of 9000 frames is five minutes of game time.
    for (int i = 0; i < 300 * 30 && recording.crashFrame() == 0; ++i) {
        clock.advance(1.0 / 30.0);
        engine->frame();
    }
    // The replay starts 240 frames before the crash, 8 s at 30 frames a second, so the crash must
    // come later than that.
    ASSERT_GT(recording.crashFrame(), 240) << "the run crashed late enough to lead into it";
    for (int i = 0; i < 60; ++i) { // the dialog shows a while before the player asks
        clock.advance(1.0 / 30.0);
        engine->frame();
    }
    ASSERT_EQ(recording.crashed().size(), 2u);

    tapstop::CrashReplay replay(recording.recording(), recording.crashFrame(), recording.crashed());
    platform::Scene& scene = replay.engine().scene();
    // These pointers belong to the replay's scene and are used again after the stepping, to look
    // at the same two vehicles.
    std::vector<platform::Object*> vehicles;
    for (platform::Object* o : scene.allObjects())
        if (o->getComponent<Vehicle::Engine>() && marked(*o))
            vehicles.push_back(o);
    ASSERT_EQ(vehicles.size(), 2u);
    EXPECT_EQ(replay.engine().time().frameCount(), recording.crashFrame() - 240);
    for (platform::Object* v : vehicles)
        EXPECT_NE(v->getComponent<Vehicle::Engine>()->status, VehicleStatus::Crash);
    // It says that it is a replay, and offers no pause it could not honour.
    auto expectLabelled = [&scene] {
        platform::Object* label = scene.findPath("ReplayLabel/Tag/Label");
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->activeInHierarchy());
        EXPECT_EQ(label->getComponent<platform::Text>()->text, "Replay");
        EXPECT_FALSE(scene.findPath("GUI/PauseBtn")->activeInHierarchy());
    };
    expectLabelled();

    int pictures = 0;
    while (replay.step())
        ++pictures;
    expectLabelled();
    // 240 frames lead up to the crash and 30 follow it, one more second; 270 frames shown twice
    // make 540 steps.
    EXPECT_EQ(pictures, 2 * (240 + 30)) << "half speed: each frame shown twice";
    for (platform::Object* v : vehicles)
        EXPECT_EQ(v->getComponent<Vehicle::Engine>()->status, VehicleStatus::Crash);
    auto* gc = scene.find("GameController")->getComponent<GameController>();
    EXPECT_TRUE(gc->getGameOverFlag());
}

} // namespace
