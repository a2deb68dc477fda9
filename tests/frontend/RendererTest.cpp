/*
 * Draws small scenes into a 320 x 180 picture and checks chosen pixels, so shapes, widgets, text,
 * shadows and post effects are tested by what reaches the screen. A test edits the JSON of
 * testScene, calls show to load it, run one frame and draw, then reads colours through pixel and
 * onScreen. It may then change the live world and call render again, with a step first where
 * input, particles or a scroll bar must take effect. Each test has its own world, while the suite
 * shares the GL context and the renderer. Colours are judged by loose ranges, since lighting and
 * filtering shift the exact values.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "RenderTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostEffect.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Dropdown.h"
#include "platform/widgets/Scrollbar.h"

namespace tapstop::test {

// The header only declares these static members, so one source file of the program must define
// them. SetUpTestSuite fills them and TearDownTestSuite empties them, the renderer before the
// context it draws with.
std::unique_ptr<frontend::GlContext> RenderTest::context_;
std::unique_ptr<frontend::Renderer> RenderTest::renderer_;
std::string RenderTest::error_;

namespace {
using nlohmann::json;

// A quarter of 1280 x 720, so one pixel covers four of the canvas's reference units. The pixel
// positions written out in the tests depend on this size.
constexpr int kWidth = 320;
constexpr int kHeight = 180;

// An image of `side` reference units a side at (x, 80) from the lower left, showing `sprite`.
json spriteImage(const char* name, float x, float side, const char* sprite) {
    // In these nested braces a list made only of pairs that start with a string becomes a JSON
    // object, while {0, 0} or {x, 80} stays an array.
    return json{{"name", name},
                {"components",
                 {{{"type", "RectTransform"},
                   {"anchorMin", {0, 0}},
                   {"anchorMax", {0, 0}},
                   {"pivot", {0, 0}},
                   {"anchoredPosition", {x, 80}},
                   {"sizeDelta", {side, side}}},
                  {{"type", "Image"}, {"color", {1, 1, 1, 1}}, {"sprite", sprite}}}}};
}

// A fresh asset folder with a "pictures" folder, searched before the game's own.
std::filesystem::path pictureFolder(TestWorld& world, const std::string& tag) {
    // The process id keeps two runs at the same time out of each other's folder, and the tag does
    // so for tests within one run. The calling test removes the folder when it is done.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tapstop-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "pictures");
    auto& roots = const_cast<std::vector<std::string>&>(world.engine->assets().roots());
    // The front of the list is searched first, so a path such as "pictures/halves.png" is found
    // here whatever the other roots hold.
    roots.insert(roots.begin(), dir.string());
    return dir;
}

// Projects a world point to picture pixels from the bottom left and drops the depth, ready for
// pixel(). A scene with a main camera must be loaded first, as the camera is used without a check,
// and the point must fall inside the picture, because pixel() indexes straight into the buffer.
glm::vec2 onScreen(TestWorld& w, glm::vec3 world) {
    const platform::Camera* camera = platform::Camera::main(w.engine->scene());
    return glm::vec2(camera->worldToScreenPoint(world, {kWidth, kHeight}));
}

class RendererTest : public RenderTest {
protected:
    void SetUp() override {
        // A skip in the base SetUp returns from that function alone, so the next line runs even
        // without a display. It needs no GL context, and googletest then leaves out the test body.
        RenderTest::SetUp();
        world.engine->setScreenSize(kWidth, kHeight);
    }
    // Loads the scene, sets the quality, runs one frame and draws, in that order, so the picture
    // shows a world that has been updated once. Calling it again loads the scene afresh, which
    // undoes changes made to the objects of an earlier call.
    void show(const json& scene, int quality = 2) {
        world.load(scene.dump());
        world.engine->time().setQualityLevel(quality);
        world.step();
        render(world, kWidth, kHeight);
    }
    TestWorld world;
};

TEST_F(RendererTest, DrawsTheBoxTheFloorAndTheButtonWhereTheyAre) {
    show(testScene());
    // The middle of the box; the two floor points after it lie well to the sides, clear of the
    // box.
    EXPECT_TRUE(isRed(pixel(onScreen(world, {0, 1.5f, 0}))))
        << glm::to_string(pixel(onScreen(world, {0, 1.5f, 0})));
    EXPECT_TRUE(isGreen(pixel(onScreen(world, {6, 0, 4}))));
    EXPECT_TRUE(isGreen(pixel(onScreen(world, {-6, 0, 2}))));
    // Sky above the horizon is the camera's background.
    const glm::ivec4 sky = pixel(kWidth / 2, kHeight - 3);
    // The background colour times 255: 0.75 gives 191 and 0.82 gives 209. The sky takes no light,
    // so two steps of tolerance are enough.
    EXPECT_NEAR(sky.x, 191, 2);
    EXPECT_NEAR(sky.z, 209, 2);
    // The button: 240 x 120 reference units at (40, 40), a quarter of that on a 180-pixel screen,
    // with its label in the lower 40 percent.
    EXPECT_TRUE(isBlue(pixel(40, 32))) << glm::to_string(pixel(40, 32));
    // Three pixels in from the button's upper left corner at (10, 40). The corner radius of 16
    // units is 4 pixels here, so this point still lies inside the curve.
    EXPECT_TRUE(isBlue(pixel(13, 37)));
    // This point and the two after it lie just outside the button, which spans x 10..70 and y
    // 10..40: below its left corner, right of it and above it.
    EXPECT_FALSE(isBlue(pixel(8, 8)));
    EXPECT_FALSE(isBlue(pixel(73, 25)));
    EXPECT_FALSE(isBlue(pixel(40, 43)));
}

TEST_F(RendererTest, AWidgetIsDrawnWhereTheCanvasFindsIt) {
    show(testScene());
    const auto* canvas = world.find("GUI")->getComponent<platform::Canvas>();
    int hits = 0;
    for (int y = 2; y < kHeight; y += 4)
        for (int x = 2; x < kWidth; x += 4) {
            // Asks about the middle of a pixel, hence the half, so the hit test and the drawn
            // picture speak of the same spot.
            auto hitAt = [&](int dx, int dy) {
                return canvas->hitTest({x + dx + 0.5f, y + dy + 0.5f});
            };
            const platform::Object* hit = hitAt(0, 0);
            // Well inside the button (away from its rounded corners and its white label) the
            // picture is the button's own blue.
            const bool inside = hit && hitAt(-4, -4) == hit && hitAt(4, 4) == hit &&
                                hitAt(-4, 4) == hit && hitAt(4, -4) == hit;
            // The label fills the lower 40 percent, y 10..22, so rows up to 23 are left out.
            // Points near the edge or over the label pass through neither branch and are not
            // checked.
            if (inside && hit->name() == "PlayButton" && y > 23) {
                ++hits;
                EXPECT_TRUE(isBlue(pixel(x, y))) << x << "," << y;
            } else if (!hit) {
                EXPECT_FALSE(isBlue(pixel(x, y))) << x << "," << y;
            }
        }
    // Guards against a loop that checked nothing. With four pixels of margin the grid has at most
    // 13 columns (x 14..62) and 3 rows (y 26, 30, 34) inside, 39 points.
    EXPECT_GT(hits, 30);
}

// A picture's top row is drawn at the top; a sprite that cannot be read draws the plain fill.
TEST_F(RendererTest, AnImagesSpriteIsDrawnUprightOverItsRect) {
    const auto dir = pictureFolder(world, "sprite");
    std::vector<std::uint8_t> rgba(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Row 0 of the buffer is the top row of the file. Green is left at the zero the vector
            // starts with, so both halves pass the strict colour tests.
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * 8 + x) * 4];
            p[0] = y < 4 ? 230 : 20; // red rows on top, blue below
            p[2] = y < 4 ? 20 : 230;
            p[3] = 255;
        }
    std::string error;
    ASSERT_TRUE(frontend::writePng((dir / "pictures" / "halves.png").string(), 8, 8, rgba, error))
        << error;
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the scene is drawn.
    std::ofstream(dir / "pictures" / "broken.png") << "not a picture";

    json scene = testScene();
    // Object 4 of testScene is the "GUI" canvas. Assigning its children removes the button, so the
    // blue seen below can come only from the picture.
    scene["objects"][4]["children"] = {spriteImage("Picture", 40, 320, "pictures/halves.png"),
                                       spriteImage("Broken", 520, 320, "pictures/broken.png"),
                                       spriteImage("Missing", 920, 320, "pictures/none.png")};
    show(scene);
    // 320 reference units are 80 pixels here: the picture spans x 10..90, y 20..100.
    EXPECT_TRUE(isRed(pixel(50, 80))) << glm::to_string(pixel(50, 80));
    // The halves meet at y 60, so 80 falls in the upper one and 40 in the lower. A picture drawn
    // upside down would fail both checks.
    EXPECT_TRUE(isBlue(pixel(50, 40))) << glm::to_string(pixel(50, 40));
    // The middles of the other two images: 520 and 920 units start at pixels 130 and 230, and each
    // is 80 pixels wide.
    for (int x : {170, 270}) {
        const glm::ivec4 plain = pixel(x, 60);
        EXPECT_GT(plain.x, 240) << x;
        EXPECT_GT(plain.y, 240) << x << ": the white fill, not a picture";
    }
    std::filesystem::remove_all(dir);
}

// A picture drawn far smaller than its file shows the mean of its pixels (every mipmap level is
// there), and one wholly off screen is never read: its broken file says nothing.
TEST_F(RendererTest, APictureSeenSmallShowsItsMeanAndOneOffScreenIsNeverRead) {
    const auto dir = pictureFolder(world, "mips");
    constexpr int kSide = 64;
    std::vector<std::uint8_t> rgba(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSide + x) * 4];
            // A chequerboard with as many red as blue pixels, so its mean is about 128 in both
            // channels, while a single pixel of it holds 0 or 255.
            const bool red = (x + y) % 2 == 0;
            p[0] = red ? 255 : 0;
            p[2] = red ? 0 : 255;
            p[3] = 255;
        }
    std::string error;
    ASSERT_TRUE(
        frontend::writePng((dir / "pictures" / "checks.png").string(), kSide, kSide, rgba, error))
        << error;
    std::ofstream(dir / "pictures" / "broken.png") << "not a picture";

    json scene = testScene();
    // 32 reference units are 8 pixels: the checks, 64 pixels a side, fill x 10..18, y 20..28.
    scene["objects"][4]["children"] = {spriteImage("Checks", 40, 32, "pictures/checks.png"),
                                       spriteImage("Away", 5000, 32, "pictures/broken.png")};
    // Must exist before show, so that a warning given while the scene loads or is drawn would be
    // caught.
    platform::LogCapture log;
    show(scene);
    // The middle of the 8-pixel square, four pixels from its edges. Each screen pixel covers 8 x 8
    // pixels of the file, and a value taken from just one of them would miss the accepted range of
    // 104..152.
    const glm::ivec4 mean = pixel(14, 24);
    EXPECT_NEAR(mean.x, 128, 24) << glm::to_string(mean);
    EXPECT_NEAR(mean.z, 128, 24) << glm::to_string(mean);
    EXPECT_FALSE(log.contains(platform::LogLevel::Warning, "broken.png"));
    std::filesystem::remove_all(dir);
}

TEST_F(RendererTest, TheLabelIsWrittenInsideTheButton) {
    show(testScene());
    // Bright text pixels in the lower part of the button, none in its upper part.
    int bright = 0, brightAbove = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 70; ++x) {
            const glm::ivec4 c = pixel(x, y);
            // The button's own red is 0.1, about 26 of 255, so a red value above 110 can only come
            // from the white lettering. The label's rect ends at y 22, which decides the counter
            // that is raised.
            if (c.x > 110)
                ++(y < 22 ? bright : brightAbove);
        }
    EXPECT_GT(bright, 15);
    EXPECT_EQ(brightAbove, 0);
}

TEST_F(RendererTest, SaturationZeroMakesTheWorldGreyButNotTheInterface) {
    json scene = testScene();
    // Object 0 is the main camera, and the effect has to sit there to act on what it sees.
    scene["objects"][0]["components"].push_back(
        {{"type", "PostEffect"}, {"floats", {{"_Saturation", 0}}}});
    show(scene);
    for (glm::vec3 p : {glm::vec3(0, 1.5f, 0), glm::vec3(6, 0, 4)})
        EXPECT_TRUE(isGrey(pixel(onScreen(world, p)))) << glm::to_string(pixel(onScreen(world, p)));
    EXPECT_TRUE(isBlue(pixel(40, 32)));

    // The value is changed on the live component and drawn without a step, so the renderer must
    // read it afresh for each picture.
    world.find("Main Camera")->getComponent<platform::PostEffect>()->setFloat("_Saturation", 1.0f);
    render(world, kWidth, kHeight);
    EXPECT_TRUE(isRed(pixel(onScreen(world, {0, 1.5f, 0}))));
}

TEST_F(RendererTest, ShadowDarkensTheGroundUnderTheBoxFromQualityTwo) {
    show(testScene(), 2);
    // The floor below the box is in plain view: the line of sight from the camera at (0, 6, -10)
    // passes the box's near side, z -0.75, at height 0.45, and the box begins at height 1.
    const glm::vec2 under = onScreen(world, {0, 0, 0});
    const glm::vec2 open = onScreen(world, {3.5f, 0, 0});
    EXPECT_TRUE(isGreen(pixel(open)));
    EXPECT_LT(brightness(pixel(under)), brightness(pixel(open)) * 0.8);

    // The camera has not moved, so both points stay valid for the second picture. At quality 0
    // they may differ by 12 in the sum of three channels, which leaves no room for a shadow.
    world.engine->time().setQualityLevel(0);
    render(world, kWidth, kHeight);
    EXPECT_NEAR(brightness(pixel(under)), brightness(pixel(open)), 12);
}

TEST_F(RendererTest, HiddenDisabledAndInactiveRenderersAreNotDrawn) {
    // Each name tells which switch takes the box away: its renderer's visible flag, its renderer's
    // enabled state or the object's active state.
    const char* cases[] = {"visible", "disabled", "inactive"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        // Loads the scene anew for each case, so the box starts out shown and one case cannot hide
        // it for the next. The box has to be looked up after this.
        show(testScene());
        platform::Object* box = world.find("Box");
        if (std::string(c) == "visible")
            box->getComponent<platform::MeshRenderer>()->visible = false;
        else if (std::string(c) == "disabled")
            box->getComponent<platform::MeshRenderer>()->setEnabled(false);
        else
            box->setActive(false);
        render(world, kWidth, kHeight);
        EXPECT_FALSE(isRed(pixel(onScreen(world, {0, 1.5f, 0}))));
    }
}

TEST_F(RendererTest, EveryQualityLevelDrawsTheSamePicture) {
    // Only the leading colour at three points has to agree, because shadows and edge smoothing do
    // change with the level.
    for (int quality : {0, 1, 2, 5}) {
        SCOPED_TRACE(quality);
        show(testScene(), quality);
        EXPECT_TRUE(isRed(pixel(onScreen(world, {0, 1.5f, 0}))));
        EXPECT_TRUE(isGreen(pixel(onScreen(world, {6, 0, 4}))));
        EXPECT_TRUE(isBlue(pixel(40, 32)));
    }
}

TEST_F(RendererTest, MultisamplingSoftensTheBoxEdges) {
    // Count colours on the box's outline that are neither box nor floor: only blending makes them.
    auto mixedEdgePixels = [&] {
        int mixed = 0;
        const glm::vec2 c = onScreen(world, {0, 1.5f, 0});
        for (int x = static_cast<int>(c.x) - 40; x < static_cast<int>(c.x) + 40; ++x)
            for (int y = static_cast<int>(c.y) - 30; y < static_cast<int>(c.y) + 30; ++y) {
                const glm::ivec4 p = pixel(x, y);
                // Before lighting, the box is about (230, 26, 26) and the floor (51, 178, 64). An
                // even blend is (140, 102, 45): too green to count as red, yet redder than the
                // floor.
                if (!isRed(p) && p.x > 70 && p.y > 60)
                    ++mixed;
            }
        return mixed;
    };
    show(testScene(), 2);
    // Counted before the next show, which overwrites the pixels the lambda reads. The sharp
    // picture need not score zero; it is the baseline the smoothed one must beat by more than
    // five.
    const int sharp = mixedEdgePixels();
    show(testScene(), 5);
    EXPECT_GT(mixedEdgePixels(), sharp + 5);
}

TEST_F(RendererTest, ParticlesAreDrawnAsBillboards) {
    json scene = testScene();
    scene["objects"].push_back(
        json::parse(R"({"name": "Sparks", "transform": {"position": [-3, 1, 0]},
        "components": [{"type": "ParticleSystem", "emissionRate": 200, "lifetime": 2, "startSpeed": 0.3,
                        "spread": 180, "startSize": 0.8, "endSize": 0.8, "startColor": [1, 1, 0.2, 1],
                        "endColor": [1, 1, 0.2, 1]}]})"));
    show(scene);
    // show drew after a single frame. Ten more let particles gather at the emitter, and at speed
    // 0.3 over a life of 2 they drift no more than about 0.6 units from it.
    world.step(10);
    render(world, kWidth, kHeight);
    const glm::ivec4 c = pixel(onScreen(world, {-3, 1, 0}));
    EXPECT_GT(c.x, 200);
    EXPECT_GT(c.y, 200);
    EXPECT_LT(c.z, 120);
}

TEST_F(RendererTest, WorldTextIsDrawnAtItsObject) {
    json scene = testScene();
    scene["objects"].push_back(
        json::parse(R"({"name": "Sign", "transform": {"position": [3, 1.5, 0]},
        "components": [{"type": "TextMesh", "text": "HHHH", "characterSize": 1.2,
                        "color": [1, 1, 0, 1]}]})"));
    show(scene);
    const glm::vec2 c = onScreen(world, {3, 1.5f, 0});
    int yellow = 0;
    // One point could fall between the strokes of the letters, so yellow pixels are counted in a
    // window of 60 x 24 around the sign.
    for (int x = static_cast<int>(c.x) - 30; x < static_cast<int>(c.x) + 30; ++x)
        for (int y = static_cast<int>(c.y) - 12; y < static_cast<int>(c.y) + 12; ++y) {
            const glm::ivec4 p = pixel(x, y);
            if (p.x > 180 && p.y > 180 && p.z < 90)
                ++yellow;
        }
    EXPECT_GT(yellow, 40);
}

TEST_F(RendererTest, AnOpenDropdownListIsDrawnOnTopWhereItTakesTouches) {
    json scene = testScene();
    scene["objects"][4]["children"].push_back(json::parse(R"({"name": "Quality", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [600, 560], "sizeDelta": [300, 60]},
        {"type": "Image", "color": [1, 0.6, 0.1, 1]},
        {"type": "Dropdown", "options": ["Low", "Medium", "High"], "textColor": [0, 0, 0, 1]}]})"));
    // A panel placed after the drop-down, so only the open list can be drawn above it.
    scene["objects"][4]["children"].push_back(json::parse(R"({"name": "Panel", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [500, 300], "sizeDelta": [500, 250]},
        {"type": "Image", "color": [0.1, 0.3, 0.95, 1]}]})"));
    show(scene);
    auto* dropdown = world.find("Quality")->getComponent<platform::Dropdown>();
    const auto* canvas = world.find("GUI")->getComponent<platform::Canvas>();
    const float s = kHeight / 720.0f;
    // Option rects are in reference units, so they are scaled by 180 / 720 = 0.25. Index 2 is the
    // third option, "High", and the shift of 100 units moves 25 pixels right of the row's middle,
    // as the colour check needs plain row and not black text.
    const glm::vec2 row = (dropdown->optionRect(2).center() + glm::vec2(100, 0)) * s;
    // With the list closed the panel shows here, which proves that the row really lies over it.
    EXPECT_TRUE(isBlue(pixel(row)));
    dropdown->open();
    render(world, kWidth, kHeight);
    // The same point must belong to the drop-down for touches, or what is seen and what is pressed
    // would differ.
    ASSERT_EQ(canvas->hitTest(row), &dropdown->object());
    // The list rows take the drop-down's own orange.
    const glm::ivec4 c = pixel(row);
    EXPECT_GT(c.x, 200);
    EXPECT_GT(c.y, 100);
    EXPECT_LT(c.z, 80);
}

TEST_F(RendererTest, ACanvasGroupFadesItsWidgets) {
    json scene = testScene();
    scene["objects"][4]["components"].push_back({{"type", "CanvasGroup"}, {"alpha", 0.0}});
    show(scene);
    EXPECT_FALSE(isBlue(pixel(40, 32)));
    // At alpha 0 the floor behind must show, so a button merely drawn in another colour would not
    // pass.
    EXPECT_TRUE(isGreen(pixel(40, 32)));
}

TEST_F(RendererTest, APressedButtonIsDrawnDarker) {
    show(testScene());
    const glm::ivec4 up = pixel(40, 32);
    // The finger is given in screen pixels, at the spot that is sampled. The step after it lets
    // the button take the press before the second picture is drawn.
    world.engine->input().pressFinger(0, {40, 32});
    world.step();
    ASSERT_TRUE(world.find("PlayButton")->getComponent<platform::Button>()->isPressed());
    render(world, kWidth, kHeight);
    const glm::ivec4 down = pixel(40, 32);
    EXPECT_TRUE(isBlue(down));
    EXPECT_LT(down.z, up.z - 20);
}

TEST_F(RendererTest, ASliderShowsItsFillUpToTheValueAndTheTrackBeyond) {
    json scene = testScene();
    scene["objects"][4]["children"].push_back(json::parse(R"({"name": "Volume", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [600, 100], "sizeDelta": [400, 40]},
        {"type": "Slider", "value": 0.25, "fillColor": [0.1, 0.4, 1, 1], "trackColor": [0.2, 0.2, 0.2, 1],
         "handleColor": [1, 1, 1, 1]}]})"));
    show(scene);
    // 100 x 10 pixels from (150, 25); the value sits a quarter of the way along.
    EXPECT_TRUE(isBlue(pixel(158, 30))) << glm::to_string(pixel(158, 30));
    const glm::ivec4 track = pixel(235, 30);
    // Being grey is not enough, since the white handle is grey too. The track's 0.2 gives about
    // 51, under the limit of 70.
    EXPECT_TRUE(isGrey(track, 4) && track.x < 70) << glm::to_string(track);
    // The handle sits at the value, 150 + 0.25 * 100 = 175, and white adds up to 765 over three
    // channels.
    EXPECT_GT(brightness(pixel(175, 30)), 700);
    // Beyond the rect, the world.
    EXPECT_TRUE(isGreen(pixel(260, 30)));
}

TEST_F(RendererTest, ScrollViewContentIsClippedToItsViewportAndFollowsItsBar) {
    json scene = testScene();
    // Heights stretch with the parent, so a size of -40 leaves 200 - 40 = 160 units. L1 covers x
    // 100..150 in pixels at first, and L4 would start at 100 + 680 / 4 = 270, beyond the
    // viewport's right edge at 200.
    scene["objects"][4]["children"].push_back(json::parse(R"({"name": "Levels", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [400, 300], "sizeDelta": [400, 200]},
        {"type": "Image", "color": [0.3, 0.3, 0.3, 1]},
        {"type": "ScrollRect", "content": "GUI/Levels/Content", "horizontalScrollbar": "GUI/Levels/Bar"}],
      "children": [
        {"name": "Content", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
             "sizeDelta": [880, 0]}],
         "children": [
            {"name": "L1", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1],
              "pivot": [0, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [200, -40]},
              {"type": "Image", "color": [0.9, 0.1, 0.1, 1]}]},
            {"name": "L4", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1],
              "pivot": [0, 0.5], "anchoredPosition": [680, 0], "sizeDelta": [200, -40]},
              {"type": "Image", "color": [0.9, 0.1, 0.1, 1]}]}]},
        {"name": "Bar", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
             "sizeDelta": [0, 16]},
            {"type": "Scrollbar", "size": 0.4}]}]})"));
    show(scene);
    // The viewport is 100 x 50 pixels from (100, 75). L1 shows at its left; L4 lies beyond it.
    EXPECT_TRUE(isRed(pixel(120, 100)));
    for (int x : {175, 190, 205, 215})
        EXPECT_FALSE(isRed(pixel(x, 100))) << x;
    // The bar's handle covers the left 40 percent of its strip along the bottom.
    EXPECT_GT(brightness(pixel(115, 77)), 600);
    EXPECT_LT(brightness(pixel(180, 77)), 500);

    // At the far end the content moves left by 880 - 400 = 480 units, or 120 pixels. L4 then
    // covers x 150..200, L1 lies wholly left of the viewport and is clipped, and the bar's handle
    // covers 160..200. The step comes before the drawing so that the content can follow the bar.
    world.find("Bar")->getComponent<platform::Scrollbar>()->setValue(1.0f);
    world.step();
    render(world, kWidth, kHeight);
    EXPECT_TRUE(isRed(pixel(180, 100)));
    EXPECT_FALSE(isRed(pixel(110, 100)));
    EXPECT_GT(brightness(pixel(185, 77)), 600);
}

TEST_F(RendererTest, DebugShapesAreDrawnOnlyWhileTheOverlayIsOn) {
    show(testScene());
    const glm::vec2 spot = onScreen(world, {-4, 0.5f, 0});
    platform::DebugDraw& debug = world.engine->debugDraw();
    auto drawShapes = [&debug] {
        debug.cube({-4, 0.5f, 0}, {1, 1, 1}, {1, 0, 1, 1});
        debug.line({-6, 0.05f, -1}, {6, 0.05f, -1}, {1, 0, 1, 1});
    };
    drawShapes();
    render(world, kWidth, kHeight);
    EXPECT_TRUE(isGreen(pixel(spot)));

    debug.setOverlayEnabled(true);
    // Submitted anew for this picture, so the result does not hang on what became of the shapes
    // handed over while the overlay was off.
    drawShapes();
    render(world, kWidth, kHeight);
    const glm::ivec4 cube = pixel(spot);
    EXPECT_GT(cube.x, 150);
    EXPECT_GT(cube.z, 150);
    EXPECT_LT(cube.y, 120);
    // A one-pixel line: look one row either side of where it projects.
    const glm::vec2 along = onScreen(world, {3, 0.05f, -1});
    bool lineSeen = false;
    for (int dy = -1; dy <= 1; ++dy) {
        const glm::ivec4 c = pixel(static_cast<int>(along.x), static_cast<int>(along.y) + dy);
        lineSeen = lineSeen || (c.x > 150 && c.z > 150 && c.y < 120);
    }
    EXPECT_TRUE(lineSeen);
}

} // namespace
} // namespace tapstop::test
