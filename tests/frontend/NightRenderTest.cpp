#include "RenderTestSupport.h"
#include "game/GameController.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/AssetLibrary.h"
#include "support/GameWorld.h"
#include "vehicles/Engine.h"

namespace tapstop::test {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// The night level as the player sees it: every car lights the road ahead of it.
class NightRenderTest : public RenderTest {
protected:
    GameWorld world;
};

TEST_F(NightRenderTest, EachCarOfTheNightLevelLightsTheRoadAheadOfIt) {
    platform::Engine& e = *world.engine;
    e.setScreenSize(kWidth, kHeight);
    e.activateScene(
        e.scenes().loader().loadFile("Level_06", e.assets().find("scenes/Level_06.json")));
    // The level opens with one car; the next job comes within nine seconds.
    world.stepSeconds(10.0);
    render(world, kWidth, kHeight);
    const platform::Camera& camera = *platform::Camera::main(e.scene());
    int cars = 0;
    for (platform::Object* o : e.scene().allObjects()) {
        const auto* v = o->getComponent<Vehicle::Engine>();
        if (!v || !o->activeInHierarchy())
            continue;
        const platform::Object* lights = o->findChild("Farovi na kolima");
        ASSERT_NE(lights, nullptr) << o->name();
        ASSERT_TRUE(lights->activeInHierarchy()) << o->name() << "'s headlights are off";
        // The middle of the pool of light, and the road as far behind the vehicle.
        const glm::vec3 at = o->transform().position();
        const glm::vec3 pool(lights->getComponent<platform::MeshRenderer>()->shapeToWorld()[3]);
        const glm::vec3 back = at - (pool - at);
        auto road = [&](glm::vec3 p) {
            return glm::vec2(camera.worldToScreenPoint({p.x, 0.0f, p.z}, {kWidth, kHeight}));
        };
        const glm::vec2 ahead = road(pool), behind = road(back);
        auto inside = [](glm::vec2 p) {
            return p.x > 2 && p.y > 2 && p.x < kWidth - 2 && p.y < kHeight - 2;
        };
        if (!inside(ahead) || !inside(behind))
            continue;
        ++cars;
        EXPECT_GT(brightness(pixel(ahead)), brightness(pixel(behind)) + 25)
            << o->name() << ": ahead " << glm::to_string(pixel(ahead)) << ", behind "
            << glm::to_string(pixel(behind));
    }
    EXPECT_GT(cars, 0) << "no car on the road in view";
}

} // namespace
} // namespace tapstop::test
