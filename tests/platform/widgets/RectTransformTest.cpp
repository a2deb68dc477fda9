/*
 * Loads small scenes of widgets under a Canvas and compares the rectangles the layout gives them
 * with ones worked out by hand. The canvas sizes are tested first, since the later numbers are in
 * canvas units: the default window gives a canvas of 1280 x 720, and resizing the window changes
 * the canvas, not the objects. Rectangles start at their lower-left corner, with y growing
 * upwards. A scene is JSON given to WidgetWorld, an object is found by its path from GUI, and its
 * rectangle is read through RectLayout or its RectTransform. The last test multiplies the alphas
 * of nested CanvasGroups.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/WidgetWorld.h"

namespace {

using platform::Canvas;
using platform::Rect;
using platform::RectLayout;
using tapstop::test::WidgetWorld;

// Compares within a thousandth of a canvas unit, since positions are sums and products of floats.
// The checks are EXPECTs, so a wrong x does not hide a wrong width.
void expectRect(const Rect& r, const Rect& want) {
    EXPECT_NEAR(r.x, want.x, 1e-3f);
    EXPECT_NEAR(r.y, want.y, 1e-3f);
    EXPECT_NEAR(r.w, want.w, 1e-3f);
    EXPECT_NEAR(r.h, want.h, 1e-3f);
}

struct CanvasCase {
    glm::vec2 screen;
    // Screen pixels per canvas unit, the smaller of the two ratios of screen to reference: 2340 x
    // 1080 against 1280 x 720 gives min(1.828, 1.5) = 1.5.
    float scale;
    // The screen divided by that scale, so the side with the larger ratio outgrows its reference:
    // 2340 / 1.5 = 1560, while 1080 / 1.5 stays 720.
    glm::vec2 size;
};

// An upright screen lays out in the upright reference of 810 x 1440, not the landscape one shrunk.
TEST(CanvasTest, FitsTheReferenceOfTheScreensShapeInsideItAndGrowsAlongTheLongerSide) {
    // A square screen counts as landscape: 1080 x 1080 is measured against 1280 x 720, giving 1080
    // / 1280 = 0.84375 and a canvas of 1280 x 1280. 768 x 1024 is upright, so its scale is min(768
    // / 810, 1024 / 1440) = 0.7111 and its canvas 1080 x 1440.
    const CanvasCase cases[] = {
        {{1280, 720}, 1.0f, {1280, 720}},        {{1920, 1080}, 1.5f, {1280, 720}},
        {{2340, 1080}, 1.5f, {1560, 720}},       {{1024, 768}, 0.8f, {1280, 960}},
        {{1080, 1080}, 0.84375f, {1280, 1280}},  {{720, 1280}, 0.8888889f, {810, 1440}},
        {{1080, 2340}, 1.3333334f, {810, 1755}}, {{768, 1024}, 0.7111111f, {1080, 1440}},
        {{640, 360}, 0.5f, {1280, 720}},
    };
    Canvas canvas;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        EXPECT_FLOAT_EQ(Canvas::scaleFactor(c.screen), c.scale);
        EXPECT_FLOAT_EQ(canvas.canvasSize(c.screen).x, c.size.x);
        EXPECT_FLOAT_EQ(canvas.canvasSize(c.screen).y, c.size.y);
    }
}

struct LayoutCase {
    const char* name;
    // Children of the canvas; the object measured is at `path` under "GUI".
    const char* children;
    const char* path;
    // Lower-left corner and size in canvas units, after the scales of the object and its parents.
    Rect want;
};

TEST(RectTransformTest, PlacesByAnchorsPivotAndScales) {
    // With no fields given, a RectTransform stretches over its parent about a centre pivot.
    // sizeDelta is added to the span between the anchors, so -40 on 1280 leaves 1240, starting at
    // 20. Scales act about the pivot: 200 x 100 at (540, 310) halved about its centre (640, 360)
    // is 100 x 50 at (590, 335). For the corner child, the parent's unscaled corner lies (-200,
    // -100) from its pivot, which halves to (-100, -50) and puts the child at (540, 310).
    const LayoutCase cases[] = {
        {"fixed size on the centre anchor",
         R"([{"name": "W", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0.5],
             "anchorMax": [0.5, 0.5], "sizeDelta": [200, 100]}]}])",
         "W",
         {540, 310, 200, 100}},
        {"bottom-left pivot moved by anchoredPosition",
         R"([{"name": "W", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
             "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [10, 20],
             "sizeDelta": [100, 50]}]}])",
         "W",
         {10, 20, 100, 50}},
        {"top-right pivot on the top-right corner",
         R"([{"name": "W", "components": [{"type": "RectTransform", "anchorMin": [1, 1],
             "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-10, -10],
             "sizeDelta": [100, 50]}]}])",
         "W",
         {1170, 660, 100, 50}},
        {"stretched with margins",
         R"([{"name": "W", "components": [{"type": "RectTransform", "sizeDelta": [-40, -20]}]}])",
         "W",
         {20, 10, 1240, 700}},
        {"stretched over part of the parent",
         R"([{"name": "W", "components": [{"type": "RectTransform", "anchorMin": [0.25, 0],
             "anchorMax": [0.75, 0.5]}]}])",
         "W",
         {320, 0, 640, 360}},
        {"own scale about the centre pivot",
         R"([{"name": "W", "transform": {"scale": 0.5}, "components": [{"type": "RectTransform",
             "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [200, 100]}]}])",
         "W",
         {590, 335, 100, 50}},
        {"own scale about a corner pivot",
         R"([{"name": "W", "transform": {"scale": 0.5}, "components": [{"type": "RectTransform",
             "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "anchoredPosition": [100, 100], "sizeDelta": [200, 100]}]}])",
         "W",
         {100, 100, 100, 50}},
        {"parent scale shrinks a filling child",
         R"([{"name": "P", "transform": {"scale": 0.5}, "components": [{"type": "RectTransform",
             "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [400, 200]}],
             "children": [{"name": "W", "components": [{"type": "RectTransform"}]}]}])",
         "P/W",
         {540, 310, 200, 100}},
        {"parent scale moves a corner child towards the parent's pivot",
         R"([{"name": "P", "transform": {"scale": 0.5}, "components": [{"type": "RectTransform",
             "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [400, 200]}],
             "children": [{"name": "W", "components": [{"type": "RectTransform",
             "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "sizeDelta": [100, 100]}]}]}])",
         "P/W",
         {540, 310, 50, 50}},
        {"scales of parent and child multiply",
         R"([{"name": "P", "transform": {"scale": 0.5}, "components": [{"type": "RectTransform",
             "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [400, 200]}],
             "children": [{"name": "W", "transform": {"scale": [0.5, 2, 1]},
             "components": [{"type": "RectTransform"}]}]}])",
         "P/W",
         {590, 260, 100, 200}},
        {"no RectTransform fills the parent",
         R"([{"name": "P", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
             "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [50, 60],
             "sizeDelta": [300, 200]}], "children": [{"name": "W"}]}])",
         "P/W",
         {50, 60, 300, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetWorld w;
        // c.children is a whole JSON array; the text after it closes the GUI object, the list of
        // objects and the document.
        w.load(std::string(R"({"objects": [{"name": "GUI", "components": [{"type": "Canvas"}],
                               "children": )") +
               c.children + "}]}");
        platform::Object* o = w.path(std::string("GUI/") + c.path);
        // The rectangle is read through this pointer, so a wrong path has to end the test here.
        ASSERT_NE(o, nullptr);
        // RectLayout also answers for an object without a RectTransform, which the last case
        // needs; where there is one, both ways must agree.
        expectRect(RectLayout::of(*o).rect(), c.want);
        if (auto* rt = o->getComponent<platform::RectTransform>())
            expectRect(rt->rect(), c.want);
    }
}

TEST(RectTransformTest, PlacesAnObjectFortyLevelsUnderTheCanvas) {
    // Each level sits 5 units right of its parent's centre.
    const std::string level = R"({"name": "L", "components": [{"type": "RectTransform",
        "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "anchoredPosition": [5, 0],
        "sizeDelta": [10, 10]}], "children": [)";
    // A level leaves its children array open for the next one to go inside; the innermost array
    // stays empty.
    std::string nested;
    std::string path = "GUI";
    for (int i = 0; i < 40; ++i) {
        nested += level;
        path += "/L";
    }
    // One closing pair for each level opened above, or the scene is not valid JSON.
    for (int i = 0; i < 40; ++i)
        nested += "]}";
    WidgetWorld w;
    w.load(R"({"objects": [{"name": "GUI", "components": [{"type": "Canvas"}], "children": [)" +
           nested + "]}]}");
    platform::Object* deepest = w.path(path);
    ASSERT_NE(deepest, nullptr);
    // A 10 x 10 rect on the canvas centre begins at 640 - 5 = 635 and 360 - 5 = 355; forty steps
    // of 5 add 200 to x, giving 835.
    expectRect(RectLayout::of(*deepest).rect(), {635.0f + 5.0f * 40.0f, 355, 10, 10});
}

TEST(RectTransformTest, FollowsTheCanvasWidthOfTheWindow) {
    WidgetWorld w;
    w.load(R"({"objects": [{"name": "GUI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Right", "components": [{"type": "RectTransform", "anchorMin": [1, 0],
         "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-100, 100],
         "sizeDelta": [200, 100]}]}]}]})");
    // The reference is kept across the resize: the same component must give the new place without
    // the scene being loaded again.
    auto& rt = w.get<platform::RectTransform>("GUI/Right");
    expectRect(rt.rect(), {980, 100, 200, 100});
    // 2400 x 1080 has scale 1.5 and so a canvas of 1600 x 720. The right edge moves by 320 and
    // takes the rect from 980 to 1300; the height is unchanged, so y stays.
    w.engine->setScreenSize(2400, 1080);
    expectRect(rt.rect(), {1300, 100, 200, 100});
}

TEST(RectTransformTest, StepsByItsPortraitShiftOnlyOnAnUprightScreen) {
    WidgetWorld w;
    w.load(R"({"objects": [{"name": "GUI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Top", "components": [{"type": "RectTransform", "anchorMin": [0.5, 1],
         "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [200, 100],
         "portraitShift": [0, -150]}], "children": [{"name": "Inner"}]}]}]})");
    auto& rt = w.get<platform::RectTransform>("GUI/Top");
    // Landscape: centred at 640 - 100 = 540 and hanging from the top at 720 - 100 = 620, with the
    // shift left out.
    expectRect(rt.rect(), {540, 620, 200, 100});
    w.engine->setScreenSize(720, 1280);
    // Upright, the canvas is 810 x 1440: x is 405 - 100 = 305 and y is 1440 - 150 - 100 = 1190.
    expectRect(rt.rect(), {305, 1190, 200, 100});
    // Inner has no RectTransform and fills Top, so it follows its parent's shift.
    expectRect(RectLayout::of(*w.path("GUI/Top/Inner")).rect(), {305, 1190, 200, 100});
}

TEST(CanvasGroupTest, AlphasMultiplyUpToTheCanvasAndDisabledGroupsDoNotCount) {
    WidgetWorld w;
    w.load(R"({"objects": [{"name": "GUI", "components": [{"type": "Canvas"},
        {"type": "CanvasGroup", "alpha": 0.5}], "children": [
        {"name": "Panel", "components": [{"type": "CanvasGroup", "alpha": 0.4}], "children": [
         {"name": "Label", "components": [{"type": "Text"}]}]}]}]})");
    platform::Object& label = *w.path("GUI/Panel/Label");
    // Label has no group of its own and leaves the product alone: 0.5 * 0.4 = 0.2.
    EXPECT_FLOAT_EQ(platform::CanvasGroup::effectiveAlpha(label), 0.2f);
    // Once disabled, Panel's 0.4 drops out of the product and GUI's 0.5 is left.
    w.get<platform::CanvasGroup>("GUI/Panel").setEnabled(false);
    EXPECT_FLOAT_EQ(platform::CanvasGroup::effectiveAlpha(label), 0.5f);
}

} // namespace
