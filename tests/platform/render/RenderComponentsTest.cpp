/*
 * Loads render components from scene data and checks the values they end up with, then feeds in
 * bad data and checks the messages that come back. Post effects are also tried without a scene.
 * The debug drawing test works on a DebugDraw alone, with its overlay first off and then on.
 */
#include <gtest/gtest.h>

#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostEffect.h"
#include "support/TestWorld.h"

namespace tapstop::test {
namespace {

using namespace platform;

TEST(RenderComponentsTest, ReadsMeshesLightsAndPostEffectsFromData) {
    TestWorld w;
    w.load(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"},
            {"type": "PostEffect", "floats": {"_Saturation": 0.25, "_Other": 2}}]},
        {"name": "Sun", "transform": {"rotation": [90, 0, 0]},
         "components": [{"type": "Light", "color": [1, 0.5, 0.5], "intensity": 2}]},
        {"name": "Pill", "components": [{"type": "MeshRenderer", "shape": "capsule", "size": [1, 2, 1],
            "offset": [0, 1, 0], "color": [0, 1, 0, 0.5], "emissive": [1, 1, 0, 1], "castShadow": false,
            "visible": false}]}]})");
    const auto* effect = w.find("Cam")->getComponent<PostEffect>();
    EXPECT_EQ(PostEffect::on(*Camera::main(w.engine->scene())), effect);
    EXPECT_FLOAT_EQ(effect->getFloat("_Saturation"), 0.25f);
    // saturation() reads the same named number that getFloat returns, so data and code both set it
    // through _Saturation.
    EXPECT_FLOAT_EQ(effect->saturation(), 0.25f);
    EXPECT_FLOAT_EQ(effect->getFloat("_Other"), 2.0f);
    // A name that the data does not set gives back the caller's fallback.
    EXPECT_FLOAT_EQ(effect->getFloat("_Missing", 7.0f), 7.0f);

    const Light* sun = Light::main(w.engine->scene());
    ASSERT_EQ(sun, w.find("Sun")->getComponent<Light>());
    // The data gives three numbers; the missing alpha becomes 1.
    EXPECT_EQ(sun->color, glm::vec4(1, 0.5f, 0.5f, 1));
    // Pitched 90 degrees: the light shines straight down.
    EXPECT_NEAR(sun->direction().y, -1.0f, 1e-5f);

    const auto* pill = w.find("Pill")->getComponent<MeshRenderer>();
    EXPECT_EQ(pill->shape, MeshShape::Capsule);
    EXPECT_EQ(pill->size, glm::vec3(1, 2, 1));
    EXPECT_FALSE(pill->castShadow);
    // The object itself is active, so this comes from the visible flag in the data.
    EXPECT_FALSE(pill->drawn());
    // The unit shape's top lands at offset + half the height.
    EXPECT_NEAR((pill->shapeToWorld() * glm::vec4(0, 0.5f, 0, 1)).y, 2.0f, 1e-5f);
}

TEST(RenderComponentsTest, AnUnsaturatedPictureNeedsNoParameter) {
    // Built with no scene or object. With nothing set, saturation falls back to 1 rather than 0,
    // so adding an effect without parameters does not turn the picture grey.
    PostEffect effect;
    EXPECT_FLOAT_EQ(effect.saturation(), 1.0f);
    effect.setFloat(PostEffect::kSaturation, 0.0f);
    EXPECT_FLOAT_EQ(effect.saturation(), 0.0f);
}

// Each case places one broken component on an otherwise valid object. A misspelt field such as
// lifetim has to be refused; if it were ignored, the component would quietly run with its default
// lifetime.
TEST(RenderComponentsTest, BadDataNamesTheFieldAndTheChoices) {
    struct Case {
        const char* component;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"type": "MeshRenderer", "shape": "cube"})",
         "expected one of box, cylinder, sphere, capsule, plane, sleepers, roof, cone, fence, "
         "crops, windows"},
        {R"({"type": "PostEffect", "floats": {"_Saturation": "grey"}})", "/floats/_Saturation"},
        {R"({"type": "PostEffect", "floats": [1]})", "named numbers"},
        {R"({"type": "ParticleSystem", "lifetim": 1})", "unknown field \"lifetim\""},
    };
    for (const Case& c : cases) {
        TestWorld w;
        try {
            // The std::string has to come first, since two plain character pointers cannot be
            // joined with +.
            w.load(std::string(R"({"objects": [{"name": "A", "components": [)") + c.component +
                   "]}]}");
            // Reached only when the load raised nothing. Any exception other than Error escapes
            // the handler below and fails the test too.
            ADD_FAILURE() << "no error for " << c.component;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(DebugDrawTest, KeepsShapesOnlyWhileTheOverlayIsOn) {
    DebugDraw draw;
    // Shapes sent while the overlay is off are dropped, not held back; otherwise the exact counts
    // after it is switched on would be too high.
    draw.line({0, 0, 0}, {1, 0, 0});
    draw.cube({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(draw.lines().empty());
    EXPECT_TRUE(draw.cubes().empty());

    draw.setOverlayEnabled(true);
    // The second argument is the full size around the centre, so the corners lie at plus or minus
    // 1, 2 and 3, and a box has 12 edges.
    draw.wireBox({0, 0, 0}, {2, 4, 6}, {1, 0, 0, 1});
    draw.cube({1, 1, 1}, {1, 1, 1}, {0, 1, 0, 1});
    ASSERT_EQ(draw.lines().size(), 12u);
    EXPECT_EQ(draw.cubes().size(), 1u);
    for (const auto& l : draw.lines()) {
        // Each edge runs along one axis, the full length of the box on it.
        const glm::vec3 d = glm::abs(l.to - l.from);
        EXPECT_TRUE(d == glm::vec3(2, 0, 0) || d == glm::vec3(0, 4, 0) || d == glm::vec3(0, 0, 6));
        // Taking absolute values folds the eight corners onto (1, 2, 3), so this holds for an edge
        // starting at any of them.
        EXPECT_EQ(glm::abs(l.from), glm::vec3(1, 2, 3));
    }
    draw.clear();
    EXPECT_TRUE(draw.lines().empty());
}

} // namespace
} // namespace tapstop::test
