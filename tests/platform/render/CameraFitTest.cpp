#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "support/TestWorld.h"

namespace tapstop::test {
namespace {

using namespace platform;

// A camera pitched down over a long, flat play area that is off the origin, as a road level has.
constexpr char kFitScene[] = R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "transform": {"position": [0, 10, 0], "rotation": [60, 15, 0]},
     "components": [{"type": "Camera", "fieldOfView": 50, "fitCenter": [8, 1, -3],
                     "fitExtents": [60, 1, 25], "fitMargin": 0.05}]}]})";

struct Extent {
    float left, right, bottom, top; // normalised device coordinates, -1 to 1
};

Extent projectedBox(const Camera& cam, glm::vec2 screen) {
    // Starts inside out, so the first corner that lands within -2 to 2 replaces all four sides.
    Extent e{2, -2, 2, -2};
    for (int c = 0; c < 8; ++c) {
        // Bits 0, 1 and 2 of c choose the sign along x, y and z, so c = 5 gives (1, -1, 1). The
        // extents are therefore half sizes measured from the centre.
        const glm::vec3 q =
            cam.fitCenter +
            cam.fitExtents * glm::vec3(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1);
        const glm::vec3 p = cam.worldToScreenPoint(q, screen);
        // A corner behind the eye could still divide out to a plausible screen position, so depth
        // is checked before x and y are used.
        EXPECT_GT(p.z, cam.nearClip);
        // Maps pixels to the -1 to 1 range: on a 1280 wide screen, x = 640 becomes 0 and x = 1280
        // becomes 1.
        const float x = 2.0f * p.x / screen.x - 1.0f, y = 2.0f * p.y / screen.y - 1.0f;
        e = {std::min(e.left, x), std::max(e.right, x), std::min(e.bottom, y), std::max(e.top, y)};
    }
    return e;
}

TEST(CameraFitTest, ThePlayAreaFillsThePictureAtEveryShapeOfScreen) {
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {{"16:9", 1280, 720}, {"19.5:9", 2340, 1080}, {"4:3", 1024, 768},
                          {"9:16", 720, 1280}, {"square", 800, 800},   {"very wide", 3000, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        w.engine->setScreenSize(c.width, c.height);
        w.load(kFitScene);
        const Camera& cam = *w.find("Cam")->getComponent<Camera>();
        // Taken before the frame runs, so the last check compares the rotation from before the fit
        // with the one after it.
        const glm::quat turned = cam.transform().rotation();
        w.step();
        const Extent e = projectedBox(cam, glm::vec2(c.width, c.height));
        // Inside the margin on every side...
        constexpr float kEdge = 0.95f + 1e-3f;
        // The limit is 1 - fitMargin, here 1 - 0.05 = 0.95, plus a thousandth for rounding.
        EXPECT_GE(e.left, -kEdge);
        EXPECT_LE(e.right, kEdge);
        EXPECT_GE(e.bottom, -kEdge);
        EXPECT_LE(e.top, kEdge);
        // ...touching it on both sides of one screen axis, and centred on the other.
        const bool wide = std::abs(e.right - 0.95f) < 1e-3f && std::abs(e.left + 0.95f) < 1e-3f;
        const bool tall = std::abs(e.top - 0.95f) < 1e-3f && std::abs(e.bottom + 0.95f) < 1e-3f;
        EXPECT_TRUE(wide || tall) << e.left << " " << e.right << " " << e.bottom << " " << e.top;
        // Equal and opposite edges add up to zero, whether they are -0.95 and 0.95 on the touching
        // axis or closer in on the other.
        EXPECT_NEAR(e.left + e.right, 0.0f, 1e-3f);
        EXPECT_NEAR(e.bottom + e.top, 0.0f, 1e-3f);
        // The camera moves but never turns.
        EXPECT_NEAR(std::abs(glm::dot(cam.transform().rotation(), turned)), 1.0f, 1e-6f);
    }
}

// A long phone's picture sees no wider across than the widest field of view allows: the camera
// narrows its vertical view and stands back, so the play area stays whole and fills it as before.
TEST(CameraFitTest, AWideWindowNarrowsTheViewInsteadOfSeeingWiderAcross) {
    struct Case {
        int width, height;
        float vertical; // degrees
    };
    // 16:9 sees 79.3 degrees across at 50 up; 19.5:9 would see 89.4.
    const Case cases[] = {{1280, 720, 50.0f}, {2340, 1080, 42.3405f}, {720, 1280, 50.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        TestWorld w;
        w.engine->setScreenSize(c.width, c.height);
        w.load(kFitScene);
        Camera& cam = *w.find("Cam")->getComponent<Camera>();
        cam.widestFieldOfView = 80.0f;
        w.step();
        const float aspect = static_cast<float>(c.width) / static_cast<float>(c.height);
        EXPECT_NEAR(cam.verticalFieldOfView(aspect), c.vertical, 1e-3f);
        const Extent e = projectedBox(cam, glm::vec2(c.width, c.height));
        EXPECT_GE(e.left, -0.951f);
        EXPECT_LE(e.right, 0.951f);
        EXPECT_GE(e.bottom, -0.951f);
        EXPECT_LE(e.top, 0.951f);
        // The picture's sides, through the projection the renderer uses, lie that far apart.
        const glm::vec4 edge = glm::inverse(cam.projectionMatrix(aspect)) * glm::vec4(1, 0, 1, 1);
        const float across = 2.0f * glm::degrees(std::atan(edge.x / edge.z));
        EXPECT_LE(across, 80.0f + 1e-2f);
    }
}

TEST(CameraFitTest, AWindowThatChangesShapeIsFittedAgainInTheNextFrame) {
    TestWorld w;
    w.load(kFitScene);
    const Camera& cam = *w.find("Cam")->getComponent<Camera>();
    w.step();
    const glm::vec3 wide = cam.transform().position();
    w.engine->setScreenSize(720, 1280);
    w.step();
    const glm::vec3 tall = cam.transform().position();
    // The camera already stands at the fitted place when this is called, so the fit has to give
    // the same point again from there, exactly.
    EXPECT_EQ(tall, cam.fittedPosition(720.0f / 1280.0f));
    // A narrow picture needs the eye further back along its view.
    EXPECT_LT(glm::dot(tall - wide, cam.transform().forward()), -1.0f);
}

TEST(CameraFitTest, ACameraWithoutAPlayAreaStaysWhereTheSceneSetIt) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Cam", "transform": {"position": [3, 40, -20]},
        "components": [{"type": "Camera"}]}]})");
    w.engine->setScreenSize(720, 1280);
    w.step(2);
    EXPECT_EQ(w.find("Cam")->transform().position(), glm::vec3(3, 40, -20));
}

} // namespace
} // namespace tapstop::test
