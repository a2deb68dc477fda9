/*
 * Checks the components that start the push and attribution clients when a scene begins. The
 * fixture puts the key in the environment and fresh local clients in the engine, and enterScene()
 * then loads a scene with both starters and runs its first frame. The clients record the names of
 * the calls they receive, so the test can compare the order of calls. They belong to the engine's
 * services and not to the scene, so their records grow when the scene is entered again.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/attribution/AttributionClient.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/prefs/Preferences.h"
#include "platform/push/PushClient.h"
#include "support/GameWorld.h"

namespace {

using tapstop::test::GameWorld;

constexpr char kKey[] = "unit-key-9c41b7";

// The starters on the object "Services", with the local clients in place and the game's own
// config/services.json.
class ServiceStartersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any scene is loaded; the last argument replaces a value that the environment
        // may already hold.
        setenv("TAPSTOP_ATTRIBUTION_KEY", kKey, 1);
        world.engine->services().setPush(std::make_unique<platform::PushClient>());
        world.engine->services().setAttribution(
            std::make_unique<platform::AttributionClient>(world.engine->prefs()));
    }
    // The environment belongs to the whole process, so the key would otherwise stay visible to
    // tests that run later.
    void TearDown() override { unsetenv("TAPSTOP_ATTRIBUTION_KEY"); }
    void enterScene() {
        world.loadJson(
            {{"objects",
              {{{"name", "Services"},
                {"components",
                 {{{"type", "PushServiceStarter"}}, {{"type", "AttributionConnect"}}}}}}}});
        // Loading alone is not enough: the starters do their work in this first frame.
        world.step();
    }
    platform::PushClient& push() { return *world.engine->services().push(); }
    platform::AttributionClient& attribution() { return *world.engine->services().attribution(); }

    GameWorld world;
};

TEST_F(ServiceStartersTest, BothClientsStartAtTheFirstFrameWithTheConfiguredIdentifiers) {
    // Opened before the scene is entered, so that it catches the start lines.
    platform::LogCapture log;
    enterScene();
    EXPECT_EQ(push().calls(), (std::vector<std::string>{"startInit", "handleNotificationOpened",
                                                        "endInit", "setInFocusDisplaying"}));
    EXPECT_TRUE(push().started());
    EXPECT_EQ(push().inFocusDisplaying(), platform::PushInFocusDisplay::Notification);
    EXPECT_EQ(attribution().calls(),
              (std::vector<std::string>{"setDeveloperKey", "setAppId", "init"}));
    EXPECT_TRUE(attribution().started());
    EXPECT_EQ(attribution().appId(), "com.tapstop.game");
    // The name of the object that carries the starter in enterScene().
    EXPECT_EQ(attribution().callbackObjectName(), "Services");
    EXPECT_EQ(log.count(platform::LogLevel::Info), 2) << "one start line each";

    world.step(30);
    EXPECT_EQ(push().calls().size(), 4u) << "nothing per frame";
    // Kept to compare after the second entry, which must not replace the time of the first launch.
    const std::string firstLaunch =
        world.engine->prefs().getString(platform::AttributionClient::kFirstLaunchTimeKey);
    EXPECT_FALSE(firstLaunch.empty());
    enterScene();
    // Four calls from each entry, 4 + 4 = 8, because the same client records both.
    EXPECT_EQ(push().calls().size(), 8u) << "a scene entered again starts them again";
    EXPECT_EQ(world.engine->prefs().getString(platform::AttributionClient::kFirstLaunchTimeKey),
              firstLaunch);
    // The capture is still open, so this covers the lines of both entries.
    for (const auto& line : log.lines())
        EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
}

} // namespace
