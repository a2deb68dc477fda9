/*
 * Checks the notification panel's queue, its timing and the game over dialog. A message raised on
 * an idle panel shows at once and sets notify_use; later ones wait in NotifyQueue until the one
 * before has been open for three seconds and closing for one. The tests step quarter seconds and
 * compare the panel's text, animator state and icons with the logged "notify" events.
 */
#include <gtest/gtest.h>

#include "game/LevelScene.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SilentBackend.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/widgets/Text.h"

namespace {

using tapstop::test::EventLog;
using tapstop::test::json;
using tapstop::test::levelScene;
using tapstop::test::LevelWorld;

// Frames of a quarter second of real time, so that the waits end on exact frames.
constexpr double kQuarter = 0.25;

class GUIControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Position list below is reached by index, so this depends on the order of objects and
        // components in levelScene().
        json scene = levelScene();
        // No traffic: only the panel matters here.
        scene["objects"][1]["components"][1]["Position"] = json::array();
        world.loadJson(scene);
        // The first frame runs before the log is cleared, so events from the level's start are not
        // counted as a test's own.
        world.step(1, kQuarter);
        events.clear();
    }
    void quarters(int n) { world.step(n, kQuarter); }
    std::string panelText() {
        return world.path("GUI/Notification/MsgHolder/mask/msg")
            ->getComponent<platform::Text>()
            ->text;
    }
    std::string panelState() {
        return world.path("GUI/Notification")->getComponent<platform::Animator>()->currentState();
    }
    bool unlockIcon() { return world.path("GUI/Notification/Icon/Unlock")->activeSelf(); }
    bool achievementIcon() { return world.path("GUI/Notification/Icon/Achievement")->activeSelf(); }
    int notifySounds() {
        // The cast is to a reference, so any backend other than the silent one throws here and
        // does not yield a count of zero. The loop then adds one for each start of the clip
        // "notify".
        auto& device = dynamic_cast<platform::SilentBackend&>(world.engine->sound().backend());
        int n = 0;
        for (const auto& call : device.calls())
            n += call.op == "start" && call.clip == "notify";
        return n;
    }
    std::vector<std::string> shownMessages() {
        std::vector<std::string> out;
        // Each entry reads type:message, so one comparison covers the order, the text and the
        // kind.
        for (const json& e : events.of("notify"))
            out.push_back(e["type"].get<std::string>() + ":" + e["msg"].get<std::string>());
        return out;
    }

    // The world must be declared before the log, which takes its engine on construction.
    LevelWorld world;
    EventLog events{*world.engine};
};

TEST_F(GUIControllerTest, MessagesWaitInOrderAndEachHoldsThePanelForFourRealSeconds) {
    // The second pass runs at time scale 0 and expects the same frames, which proves that the
    // panel counts real time. It can reuse the world because the first pass ends with an idle
    // panel and an empty queue.
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        world.engine->time().setTimeScale(scale);
        events.clear();
        GUIController& gui = world.gui();
        gui.ShowNotification("first");
        gui.ShowNotification("second");
        gui.ShowAchievement("third");
        EXPECT_TRUE(gui.notify_use);
        EXPECT_EQ(gui.NotifyQueue.size(), 2u);
        EXPECT_EQ(panelText(), "first");
        EXPECT_EQ(panelState(), "Notify");
        EXPECT_EQ(shownMessages(), (std::vector<std::string>{"Notification:first"}));

        // Eleven quarters are 2.75 s, still open; the twelfth reaches 3 s and starts the closing;
        // the sixteenth reaches 4 s and brings the next message.
        quarters(11);
        EXPECT_EQ(panelState(), "Notify");
        quarters(1);
        EXPECT_EQ(panelState(), "Notify_Close") << "closing after 3 s";
        EXPECT_EQ(panelText(), "first") << "the text stays while the message closes";
        quarters(3);
        EXPECT_EQ(shownMessages().size(), 1u);
        quarters(1);
        EXPECT_EQ(panelText(), "second");
        EXPECT_EQ(panelState(), "Notify");
        EXPECT_TRUE(unlockIcon());
        EXPECT_FALSE(achievementIcon());
        EXPECT_EQ(gui.NotifyQueue.size(), 1u);

        quarters(16);
        EXPECT_EQ(panelText(), "third");
        EXPECT_FALSE(unlockIcon());
        EXPECT_TRUE(achievementIcon());
        EXPECT_TRUE(gui.NotifyQueue.empty());
        EXPECT_TRUE(gui.notify_use);

        quarters(16);
        EXPECT_FALSE(gui.notify_use);
        EXPECT_EQ(shownMessages(),
                  (std::vector<std::string>{"Notification:first", "Notification:second",
                                            "Achievement:third"}));
    }
    world.engine->time().setTimeScale(1.0f);
}

TEST_F(GUIControllerTest, AMessageRaisedWhileClosingWaitsForTheEndOfThatPhase) {
    GUIController& gui = world.gui();
    gui.ShowAchievement("chicken");
    // Fourteen quarters are 3.5 s, the middle of the closing second. The new message must not cut
    // it short, so it shows two quarters later, at 4 s.
    quarters(14);
    ASSERT_EQ(panelState(), "Notify_Close");
    gui.ShowNotification("late");
    EXPECT_EQ(gui.NotifyQueue.size(), 1u);
    EXPECT_EQ(panelText(), "chicken");
    quarters(2);
    EXPECT_EQ(panelText(), "late");
    EXPECT_TRUE(unlockIcon());

    quarters(16);
    EXPECT_FALSE(gui.notify_use);
    gui.ShowNotification("");
    EXPECT_TRUE(gui.notify_use) << "an idle panel shows at once, even an empty text";
    EXPECT_EQ(panelText(), "");
    quarters(1);
    // The three are "chicken", "late" and the empty text.
    EXPECT_EQ(notifySounds(), 3) << "one sound for each message shown";
}

TEST_F(GUIControllerTest, GameOverDialogOpensOverTheRunningGame) {
    world.gui().ShowGameOverDialog();
    EXPECT_FALSE(world.path("GUI/PauseBtn")->activeSelf());
    EXPECT_TRUE(world.path("GUI/GameOverDialog")->activeSelf());
    EXPECT_EQ(world.find("Main Camera")->getComponent<platform::Animator>()->currentState(),
              "MainCameraOverlay_GameOver");
    // Unlike the help, this dialog leaves the time scale at 1.
    EXPECT_EQ(world.engine->time().timeScale(), 1.0f);
}

} // namespace
