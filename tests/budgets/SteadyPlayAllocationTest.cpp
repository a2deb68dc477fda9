#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/PrefKeys.h"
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

namespace {

class SteadyPlayAllocationTest : public ::testing::TestWithParam<const char*> {
protected:
    SteadyPlayAllocationTest() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tapstop-allocs-XXXXXX").string();
        dir_ = mkdtemp(pattern.data()) ? pattern : "/tmp";
    }
    ~SteadyPlayAllocationTest() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

// Once the road has filled, the pools' vehicles have been out and the pace has stopped rising,
// play makes nothing on the heap: vehicles handed out and given back, their bodies, contacts,
// sounds and effects reuse what the level's load and the first two minutes made. The autoplayer
// taps as a player would; its own thinking is not counted, the taps it makes are.
TEST_P(SteadyPlayAllocationTest, SteadyPlayAllocatesNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer Bullet and the routines take every block anew";
#endif
    tapstop::Options options;
    options.headless = true;
    options.seed = 3;
    options.dataDir = dir_;
    platform::SteppedClock clock;
    // A device, as in a window: the headless backend keeps a log of every call for the tests.
    auto engine =
        tapstop::makeGameEngine(options, &clock, std::make_unique<tapstop::test::QuietDevice>());
    for (const char* key : PrefKeys::kHelpShownKeys)
        engine->prefs().setInt(key, 1);
    // Every level open already: reaching the next one's score stores its unlock, once a run.
    for (const char* key : PrefKeys::kLevelLocks)
        engine->prefs().setInt(key, 0);
    engine->activateScene(engine->scenes().build(GetParam()));
    auto player = tapstop::makeAutoplayer();
    std::vector<std::pair<int, glm::vec2>> down;
    down.reserve(64);
    int finger = 100;
    long counted = 0;
    auto play = [&](int seconds) {
        for (int i = 0; i < seconds * 30; ++i) {
            clock.advance(1.0 / 30.0);
            const std::vector<glm::vec2> taps = player->decide(*engine);
            const long before = bench::allocationCount();
            for (const auto& [id, at] : down)
                engine->input().releaseFinger(id, at);
            down.clear();
            for (glm::vec2 at : taps) {
                engine->input().pressFinger(finger, at);
                down.push_back({finger++, at});
            }
            engine->frame();
            counted += bench::allocationCount() - before;
        }
    };
    // Past the traffic's last step up in pace, at two minutes of play.
    play(130);
    counted = 0;
    play(60);
    EXPECT_EQ(counted, 0) << "heap allocations in a minute of steady play";
}

// Not Level_07: with the train holding traffic at the crossing, Bullet's table of overlapping
// pairs still reaches new sizes late in a run, and Bullet offers no way to size it ahead.
INSTANTIATE_TEST_SUITE_P(Levels, SteadyPlayAllocationTest,
                         ::testing::Values("Level_01", "Level_02", "Level_03", "Level_04",
                                           "Level_05", "Level_06"));

} // namespace
