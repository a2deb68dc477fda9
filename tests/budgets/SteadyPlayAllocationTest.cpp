#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/PrefKeys.h"
#include "frontend/Gl.h"
#include "frontend/GlContext.h"
#include "frontend/Renderer.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/SceneManager.h"
#include "runner/Autoplayer.h"
#include "runner/GameSetup.h"
#include "runner/Options.h"
#include "support/AllocationCounter.h"
#include "support/QuietDevice.h"
#include "support/TempFolder.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

// A level played by the autoplayer on a stepped clock, as a player would play it, with every
// level already open: reaching the next one's score would store its unlock, once a run.
class AutoplayedLevel {
public:
    AutoplayedLevel(const std::string& dataDir, const char* level) {
        tapstop::Options options;
        options.headless = true;
        options.seed = 3;
        options.dataDir = dataDir;
        // A device, as in a window: the headless backend keeps a log of every call for the
        // tests.
        engine = tapstop::makeGameEngine(options, &clock_,
                                         std::make_unique<tapstop::test::QuietDevice>());
        for (const char* key : PrefKeys::kHelpShownKeys)
            engine->prefs().setInt(key, 1);
        for (const char* key : PrefKeys::kLevelLocks)
            engine->prefs().setInt(key, 0);
        engine->activateScene(engine->scenes().build(level));
        down_.reserve(64);
    }

    // Plays `seconds` of frames, `after` running after each one; answers the heap allocations
    // made meanwhile. The autoplayer's own thinking is not counted, the taps it makes are.
    template <class After> long play(int seconds, After&& after) {
        long counted = 0;
        for (int i = 0; i < seconds * 30; ++i) {
            clock_.advance(kFrame);
            const std::vector<glm::vec2> taps = player_->decide(*engine);
            const long before = bench::allocationCount();
            for (const auto& [id, at] : down_)
                engine->input().releaseFinger(id, at);
            down_.clear();
            for (glm::vec2 at : taps) {
                engine->input().pressFinger(finger_, at);
                down_.push_back({finger_++, at});
            }
            engine->frame();
            after();
            counted += bench::allocationCount() - before;
        }
        return counted;
    }
    long play(int seconds) {
        return play(seconds, [] {});
    }

    std::unique_ptr<platform::Engine> engine;

private:
    platform::SteppedClock clock_;
    std::unique_ptr<tapstop::Autoplayer> player_ = tapstop::makeAutoplayer();
    std::vector<std::pair<int, glm::vec2>> down_;
    int finger_ = 100;
};

class SteadyPlayAllocationTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "under the address sanitizer Bullet and the routines take every block anew";
#endif
    }
    tapstop::test::TempFolder folder_{"tapstop-allocs"};
    const std::string dir_ = folder_.path();
};

// Once the road has filled, the pools' vehicles have been out and the pace has stopped rising
// (at two minutes), play makes nothing on the heap: vehicles handed out and given back, their
// bodies, contacts, sounds and effects reuse what the level's load and the first two minutes
// made.
TEST_P(SteadyPlayAllocationTest, SteadyPlayAllocatesNothing) {
    AutoplayedLevel level(dir_, GetParam());
    level.play(130);
    EXPECT_EQ(level.play(60), 0) << "heap allocations in a minute of steady play";
}

INSTANTIATE_TEST_SUITE_P(Levels, SteadyPlayAllocationTest,
                         ::testing::Values("Level_01", "Level_02", "Level_03", "Level_04",
                                           "Level_05", "Level_06", "Level_07"));

// Drawn in a window as well, a frame of steady play allocates nothing either: the renderer's own
// allocations (the graphics driver's are not counted) once the level's pictures, meshes and
// font sizes have been made.
TEST_F(SteadyPlayAllocationTest, AFrameDrawnInTheWindowAllocatesNothing) {
    constexpr int kWidth = 640;
    constexpr int kHeight = 360;
    tapstop::frontend::GlContextSettings settings;
    settings.hidden = true;
    settings.width = kWidth;
    settings.height = kHeight;
    std::string error;
    auto context = tapstop::frontend::GlContext::create(settings, error);
    if (!context)
        GTEST_SKIP() << "no display: " << error;
    tapstop::frontend::Renderer renderer;
    AutoplayedLevel level(dir_, "Level_01");
    level.engine->setScreenSize(kWidth, kHeight);
    auto draw = [&] {
        renderer.render(*level.engine, 0, kWidth, kHeight);
        glFinish();
    };
    level.play(130);
    level.play(10, draw);
    EXPECT_EQ(level.play(10, draw), 0) << "heap allocations in 10 s of play drawn in the window";
}

} // namespace
