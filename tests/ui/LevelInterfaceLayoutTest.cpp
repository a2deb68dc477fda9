/*
 * Measures the level interface at several screen shapes: whether its parts lie on the screen, stay
 * apart, and have buttons and texts of sufficient size. The fixture loads a scene without traffic
 * at a given size, opens panels directly and converts their layout rectangles from canvas units to
 * pixels. Two tests look at the row of the game-over dialog with and without a crash replay. The
 * last test plays the real first level until its traffic crashes and checks that the dialog does
 * not cover the crashed vehicles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/PrefKeys.h"
#include "game/GameController.h"
#include "game/LevelScene.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneManager.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Rect.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/Text.h"
#include "vehicles/Engine.h"

namespace {

using tapstop::test::json;
using tapstop::test::LevelWorld;

struct ScreenCase {
    const char* name;
    int width, height;
};

// The level interface as the player meets it: the heads-up layer with the notification shown,
// then each dialog open on its own (shown at full size, as its opening animation ends).
// A finger needs 48 px on a button's short side and an eye 16 px of text, at every shape.
constexpr float kFingerPixels = 48.0f;
constexpr float kReadablePixels = 16.0f;

class LevelInterfaceLayoutTest : public ::testing::Test {
protected:
    // The screen size is set before the scene loads, and the frame then lays the interface out for
    // it. screen_ has to follow the same size, because scale() and expectOnScreen() work from it.
    void load(int width, int height) {
        world.engine->setScreenSize(width, height);
        world.loadJson(json::parse(R"({"objects": [
            {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
            {"name": "GameController", "components": [
                {"type": "GameController", "carOnLevel": []},
                {"type": "LevelController", "currentLevelName": "Level_01"},
                {"type": "GUIController"}]},
            {"template": "LevelGUI", "name": "GUI"}]})"));
        world.step();
        screen_ = {static_cast<float>(width), static_cast<float>(height)};
    }
    // On the screen in pixels.
    platform::Rect pixels(const char* path) {
        platform::Object* o = world.path(std::string("GUI/") + path);
        EXPECT_NE(o, nullptr) << path;
        // The layout gives the rectangle in the canvas's reference units, so position and size are
        // both multiplied by the scale.
        const platform::Rect r = platform::RectLayout::of(*o).rect();
        const float s = scale();
        return {r.x * s, r.y * s, r.w * s, r.h * s};
    }
    // Screen pixels per reference unit of the interface's canvas.
    float scale() { return world.path("GUI")->getComponent<platform::Canvas>()->scale(screen_); }
    void open(const char* path) {
        platform::Object* o = world.path(std::string("GUI/") + path);
        o->setActive(true);
        // A closed dialog may rest at scale zero, where it would have no size to measure. It is
        // set straight to full size instead of waiting for an animation, and the tests measure
        // without stepping another frame.
        if (o->transform().localScale().x == 0.0f)
            o->transform().setLocalScale(glm::vec3(1.0f));
    }
    void expectOnScreen(const char* path) {
        const platform::Rect r = pixels(path);
        // Half a pixel of tolerance keeps rounding in the scale from failing a panel that sits
        // exactly on the edge.
        EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= screen_.x + 0.5f &&
                    r.y + r.h <= screen_.y + 0.5f)
            << path << " is cut: " << r.x << ", " << r.y << ", " << r.w << " x " << r.h;
    }
    void expectApart(const char* a, const char* b) {
        const platform::Rect ra = pixels(a), rb = pixels(b);
        // Two rectangles are apart if a gap separates them on at least one axis. Touching edges
        // count as apart: one that ends at x 100 does not overlap one that starts there.
        const bool apart = ra.x + ra.w <= rb.x || rb.x + rb.w <= ra.x || ra.y + ra.h <= rb.y ||
                           rb.y + rb.h <= ra.y;
        EXPECT_TRUE(apart) << a << " overlaps " << b;
    }
    // Every button of the interface that is active now.
    void expectButtonsBigEnough() {
        for (platform::Button* b : world.path("GUI")->getComponentsInChildren<platform::Button>()) {
            const platform::Rect r = platform::RectLayout::of(b->object()).rect();
            // The short side decides. At a scale of 1.5 a button 40 units high gives 60 px and
            // passes, while at a scale of 1 it gives 40 px and fails.
            EXPECT_GE(std::min(r.w, r.h) * scale(), kFingerPixels)
                << b->object().parent()->name() << "/" << b->object().name();
        }
    }
    // Every text of the interface that is active now, at the size its letters are drawn.
    void expectTextsReadable() {
        for (platform::Text* t : world.path("GUI")->getComponentsInChildren<platform::Text>()) {
            // Three factors set the drawn size: the font size, the scale the layout gives to the
            // text's content, and the canvas scale. Size 20 at 0.5 and 1.5 gives 15 px, just too
            // small.
            const float pixels =
                t->fontSize * platform::RectLayout::of(t->object()).childScale().y * scale();
            EXPECT_GE(pixels, kReadablePixels) << t->object().parent()->name() << "/"
                                               << t->object().name() << " \"" << t->text << "\"";
        }
    }

    LevelWorld world;
    glm::vec2 screen_{1280, 720};
};

TEST_F(LevelInterfaceLayoutTest, EveryPhoneShapeShowsTheInterfaceWholeApartAndTouchable) {
    const ScreenCase cases[] = {{"16:9", 1280, 720},
                                {"19.5:9", 2340, 1080},
                                {"4:3", 1024, 768},
                                {"portrait 9:16", 720, 1280},
                                {"portrait 9:19.5", 1080, 2340}};
    const char* hud[] = {"ScorePanel", "PauseBtn", "Notification"};
    const char* dialogs[] = {"Pause_GUI/PauseDialog", "Pause_GUI/Options", "GameOverDialog",
                             "Help/Dialog_1",         "Help/Pandur",       "Levels",
                             "Debug/Dialog",          "LoadingDialog"};
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads the scene anew for each shape, so dialogs opened for the last one do not stay open
        // in this one.
        load(c.width, c.height);
        open("Notification");
        for (const char* w : hud)
            expectOnScreen(w);
        // Starting j after i compares each pair once and no panel with itself.
        for (std::size_t i = 0; i < std::size(hud); ++i)
            for (std::size_t j = i + 1; j < std::size(hud); ++j)
                expectApart(hud[i], hud[j]);
        // Dialogs stay open once opened and may lie over each other, so here they are checked
        // against the screen edges alone. After the loop their buttons and texts are active
        // together, and the two size checks below cover them in one pass.
        for (const char* d : dialogs) {
            open(d);
            expectOnScreen(d);
        }
        // These two are shown together during the help, so they must not overlap.
        expectApart("Help/Dialog_1", "Help/Pandur");
        expectButtonsBigEnough();
        expectTextsReadable();
    }
}

// Where no front end can show the crash again, the Replay button is not offered and Restart takes
// its row whole; where one can, the two share it. The Levels button below spans the same row.
TEST_F(LevelInterfaceLayoutTest, RestartTakesTheRowWhenNoReplayIsOffered) {
    load(1280, 720);
    open("GameOverDialog");
    // The dialog itself is open here, so the button is hidden by its own state and not by its
    // parent's.
    EXPECT_FALSE(world.path("GUI/GameOverDialog/ReplayBtn")->activeInHierarchy());
    const platform::Rect restart = pixels("GameOverDialog/RestartBtn");
    const platform::Rect levels = pixels("GameOverDialog/LevelsBtn");
    EXPECT_NEAR(restart.x, levels.x, 0.5f) << "Restart starts where the row starts";
    EXPECT_NEAR(restart.w, levels.w, 0.5f) << "and spans it";
}

TEST_F(LevelInterfaceLayoutTest, RestartAndReplayShareTheRowWhenAReplayIsOffered) {
    // Set before the scene loads, so the dialog finds a replay on offer when it starts. An empty
    // function is enough, because the button is not pressed.
    world.engine->services().setCrashReplay([] {});
    load(1280, 720);
    open("GameOverDialog");
    EXPECT_TRUE(world.path("GUI/GameOverDialog/ReplayBtn")->activeInHierarchy());
    expectApart("GameOverDialog/RestartBtn", "GameOverDialog/ReplayBtn");
    const platform::Rect restart = pixels("GameOverDialog/RestartBtn");
    const platform::Rect replay = pixels("GameOverDialog/ReplayBtn");
    const platform::Rect levels = pixels("GameOverDialog/LevelsBtn");
    // The row is measured against the Levels button: Restart keeps its left edge and Replay ends
    // at its right edge, with half a pixel allowed for rounding.
    EXPECT_NEAR(restart.x, levels.x, 0.5f);
    EXPECT_NEAR(replay.x + replay.w, levels.x + levels.w, 0.5f);
}

} // namespace

namespace tapstop::test {
namespace {

// Left alone, Level_01's traffic crashes; the game-over dialog then stands clear of the crash.
TEST(GameOverDialogPlaceTest, TheDialogLeavesTheCrashInView) {
    for (const glm::ivec2 size :
         {glm::ivec2(1280, 720), glm::ivec2(2340, 1080), glm::ivec2(720, 1280)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        GameWorld world;
        platform::Engine& e = *world.engine;
        // With the help marked as shown, the level does not open its first-visit help, which would
        // freeze the run before any crash could happen.
        for (const char* key : PrefKeys::kHelpShownKeys)
            e.prefs().setInt(key, 1);
        e.setScreenSize(size.x, size.y);
        e.activateScene(
            e.scenes().loader().loadFile("Level_01", e.assets().find("scenes/Level_01.json")));
        auto& gc = *world.find("GameController")->getComponent<GameController>();
        // 300 * 30 is 9000 frames of a thirtieth of a second, or 300 s. The loop ends early at the
        // crash, and the limit keeps a run without one from going on for ever.
        for (int i = 0; i < 300 * 30 && !gc.getGameOverFlag(); ++i)
            world.step();
        ASSERT_TRUE(gc.getGameOverFlag()) << "no crash in five minutes";
        world.step(); // the dialog has opened; it steps aside once the crash is whole
        const platform::Camera& camera = *platform::Camera::main(e.scene());
        auto& canvas = *world.find("GUI")->getComponent<platform::Canvas>();
        const platform::Rect dialog =
            platform::RectLayout::of(*world.find("GUI")->findChild("GameOverDialog")).rect();
        // Counts the vehicles checked, so that the test cannot pass merely because the loop found
        // none.
        int crashed = 0;
        for (platform::Object* o : e.scene().allObjects())
            if (const auto* v = o->getComponent<Vehicle::Engine>();
                v && o->activeInHierarchy() && v->status == VehicleStatus::Crash) {
                ++crashed;
                // Takes the vehicle's position from the world to screen pixels and on to canvas
                // units, the units of the dialog's rectangle. The conversion to vec2 drops the
                // depth.
                const glm::vec2 at = canvas.screenToCanvas(
                    glm::vec2(camera.worldToScreenPoint(o->transform().position(), size)));
                // Tests the vehicle's position as a single point, not its whole body. The
                // comparisons are strict, so a point exactly on the dialog's edge counts as clear.
                EXPECT_FALSE(at.x > dialog.x && at.x < dialog.x + dialog.w && at.y > dialog.y &&
                             at.y < dialog.y + dialog.h)
                    << o->name() << " at " << at.x << ", " << at.y << " is under the dialog";
            }
        EXPECT_GT(crashed, 0);
    }
}

} // namespace
} // namespace tapstop::test
