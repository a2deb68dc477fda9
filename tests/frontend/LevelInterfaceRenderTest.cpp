/*
 * Loads the first level into a game world, taps its interface and reads single pixels back to tell
 * which dialog is showing. Positions are given in reference pixels, and tap and at halve them to
 * match the picture. A tap changes nothing in a picture already drawn, so the tests step the world
 * and render again before they look at the result.
 */
#include "RenderTestSupport.h"
#include "game/GameController.h"
#include "platform/input/Input.h"
#include "platform/scene/AssetLibrary.h"
#include "support/GameWorld.h"

namespace tapstop::test {
namespace {

// Half of 1280 x 720. The factor 0.5 in tap and at depends on this size, so the three change
// together.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
// Reference pixels (1280 x 720, origin bottom left) of the first level's interface.
constexpr glm::vec2 kPauseButton{1218, 658};

// The first level with its interface, drawn at half the reference size.
class LevelInterfaceRenderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A skip in the base set-up only returns from that function, so it has to be asked for
        // here before the world is used.
        if (IsSkipped())
            return;
        platform::Engine& e = *world.engine;
        e.activateScene(
            e.scenes().loader().loadFile("Level_01", e.assets().find("scenes/Level_01.json")));
        world.stepSeconds(1.0);
        render(world, kWidth, kHeight);
    }
    // Drawing (done once at set-up) sets the screen to the picture's size, so touches come in its
    // pixels too.
    void tap(glm::vec2 reference) {
        // The pause button at (1218, 658) becomes (609, 329) in the picture.
        const glm::vec2 p = reference * 0.5f;
        world.engine->input().pressFinger(0, p);
        // A step between press and release lets the game run a frame with the finger down.
        world.step();
        world.engine->input().releaseFinger(0, p);
        world.step();
    }
    // A reference pixel in the half-size picture.
    glm::ivec4 at(float x, float y) const { return pixel(glm::vec2(x, y) * 0.5f); }
    // Fairly dark, and at least as blue as it is red.
    static bool isPanel(glm::ivec4 c) { return brightness(c) < 160 && c.z >= c.x; }

    GameWorld world;
};

TEST_F(LevelInterfaceRenderTest, ThePauseButtonOpensThePauseDialogOverTheDimmedRoad) {
    render(world, kWidth, kHeight);
    EXPECT_FALSE(isBlue(at(470, 360))) << "no options button before the pause";
    // Kept from before the tap, as dimming is judged only by comparing the same point with itself.
    const int groundBefore = brightness(at(1240, 200));

    tap(kPauseButton);
    world.stepSeconds(1.0);
    render(world, kWidth, kHeight);
    EXPECT_TRUE(isGreen(at(470, 460))) << glm::to_string(at(470, 460)) << " resume button";
    EXPECT_TRUE(isBlue(at(470, 360))) << glm::to_string(at(470, 360)) << " options button";
    EXPECT_TRUE(isRed(at(470, 160))) << glm::to_string(at(470, 160)) << " main menu button";
    EXPECT_TRUE(isPanel(at(410, 360))) << glm::to_string(at(410, 360)) << " dialog panel";
    EXPECT_LT(brightness(at(1240, 200)), groundBefore) << "the scene behind is dimmed";
}

TEST_F(LevelInterfaceRenderTest, OptionsTakeThePlaceOfThePauseDialog) {
    tap(kPauseButton);
    world.stepSeconds(1.0);
    tap({470, 360});
    world.stepSeconds(1.5);
    render(world, kWidth, kHeight);
    EXPECT_FALSE(isGreen(at(470, 460))) << "the pause dialog has gone";
}

TEST_F(LevelInterfaceRenderTest, AGameOverShowsTheGameOverDialog) {
    render(world, kWidth, kHeight);
    // No exact colour is expected at the centre, only that the dialog changes it.
    const glm::ivec4 centreBefore = at(640, 360);

    // Ends the game directly, so the outcome does not hang on how the level is played.
    world.find("GameController")->getComponent<GameController>()->gameOver();
    world.stepSeconds(3.0);
    render(world, kWidth, kHeight);
    EXPECT_TRUE(isPanel(at(900, 560))) << glm::to_string(at(900, 560)) << " dialog panel";
    EXPECT_NE(at(640, 360), centreBefore);
}

} // namespace
} // namespace tapstop::test
