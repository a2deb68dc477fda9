/*
 * Loads the level scenes named by gameLevelNames(), one per test run, and checks both their
 * traffic and their geometry. The fixture listens for spawn events from before the scene is
 * activated, so a placed vehicle is compared with its lane at the moment it appears. The geometric
 * tests set a screen size, step the world, and then project lane points to pixels or cast rays
 * from the main camera. What they measure comes from the scene itself: the LevelController's lanes
 * and start area, a vehicle's tap capsule and the mesh boxes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/GameEvents.h"
#include "common/PrefKeys.h"
#include "game/GameController.h"
#include "levels/LevelController.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/widgets/Canvas.h"
#include "support/GameLevels.h"
#include "support/GameWorld.h"
#include "vehicles/Ambulance.h"
#include "vehicles/Engine.h"
#include "vehicles/StopAndStart.h"

namespace tapstop::test {
namespace {

// Width and height are in pixels; the name goes into the failure trace, to tell which shape a
// check failed at.
struct Screen {
    const char* name;
    int width, height;
};
// The two portrait entries are the first two with width and height exchanged.
constexpr Screen kScreens[] = {{"16:9", 1280, 720},
                               {"19.5:9", 2340, 1080},
                               {"4:3", 1024, 768},
                               {"portrait", 720, 1280},
                               {"tall portrait", 1080, 2340}};
// A fingertip, at every shape of screen.
constexpr float kFingerPixels = 48.0f;

// One of the game's own level scenes, loaded from its data file as the game loads it.
class LevelScenesTest : public ::testing::TestWithParam<std::string> {
protected:
    // The listener goes in before activateScene, so that a vehicle placed during activation is
    // checked too. The test parameter is both the scene's name and its file name under scenes/.
    void SetUp() override {
        // Every placed vehicle must stand at the start of the lane it was placed on, facing
        // along it.
        GameEvents::setListener(*world.engine,
                                [this](std::string_view event, const nlohmann::json& data) {
                                    // A spawn that names no lane is passed over, and does not
                                    // count towards `placed`.
                                    if (event == "spawn" && data.contains("lane"))
                                        checkPlaced(data["lane"].get<int>());
                                });
        platform::Engine& e = *world.engine;
        const std::string name = GetParam();
        e.activateScene(
            e.scenes().loader().loadFile(name, e.assets().find("scenes/" + name + ".json")));
    }
    // The listener holds a pointer to this fixture. It is taken out while the fixture is still
    // whole, so no event raised during the world's destruction can reach members that are already
    // gone.
    void TearDown() override { GameEvents::setListener(*world.engine, nullptr); }

    // Looked up afresh on each call, and dereferenced without a test: it needs an active scene
    // whose GameController object carries a LevelController.
    LevelController& lc() { return *world.find("GameController")->getComponent<LevelController>(); }

    // Called from inside the spawn event, when the vehicle should not have moved yet. The event
    // gives only the lane's index, so the vehicle is found by searching the scene. A bad index
    // ends this function, not the test, and leaves `placed` as it was.
    void checkPlaced(int laneIndex) {
        ASSERT_GE(laneIndex, 0);
        ASSERT_LT(laneIndex, static_cast<int>(lc().Position.size()));
        const PositionStruct& lane = lc().Position[static_cast<std::size_t>(laneIndex)];
        const glm::vec3 heading = glm::normalize(lane.End - lane.Start);
        bool found = false;
        for (platform::Object* o : world.engine->scene().allObjects()) {
            const auto* v = o->getComponent<Vehicle::Engine>();
            // The vehicle's own Start must equal the lane's exactly, which ties it to this lane.
            // Where it stands may be off by less than 0.001, and a dot product above 0.999 allows
            // about 2.5 degrees of turn.
            if (v && o->activeInHierarchy() && v->position.Start == lane.Start &&
                glm::distance(o->transform().position(), lane.Start) < 1e-3f &&
                glm::dot(o->transform().forward(), heading) > 0.999f)
                found = true;
        }
        EXPECT_TRUE(found) << "no vehicle at the start of lane " << laneIndex;
        // Counted even when the vehicle was not found, since EXPECT_TRUE does not return; `placed`
        // tells how many spawns named a valid lane.
        ++placed;
    }

    // A lane's start area as eight world points, from the ground up.
    std::vector<glm::vec3> startArea(const PositionStruct& lane) {
        // startRectProtection counts as half the size in x and z but as the full height in y. With
        // (2, 3, 4) and a start at the origin, the box runs from -2 to 2, 0 to 3 and -4 to 4.
        const glm::vec3 half = lc().startRectProtection;
        std::vector<glm::vec3> corners;
        // The three bits of c choose the side in x, y and z: c = 5 is binary 101, so +x, on the
        // ground, +z.
        for (int c = 0; c < 8; ++c)
            corners.push_back(lane.Start + glm::vec3(c & 1 ? half.x : -half.x,
                                                     c & 2 ? half.y : 0.0f,
                                                     c & 4 ? half.z : -half.z));
        return corners;
    }

    // Screen extent of the tap capsule of a vehicle standing at `where`, facing `heading`.
    glm::vec2 capsulePixels(const platform::CapsuleCollider& capsule, glm::vec3 where,
                            glm::vec3 heading, const platform::Camera& camera, glm::vec2 screen) {
        // The pose is calculated rather than taken from a driven vehicle, so one capsule can be
        // measured at any point of any lane. The collider's local position serves as its offset
        // from the vehicle's origin.
        const glm::quat turn = platform::lookRotation(heading);
        const glm::vec3 centre = where + turn * capsule.transform().localPosition();
        const glm::vec3 axis =
            turn * (capsule.direction() == platform::CapsuleDirection::Z   ? glm::vec3(0, 0, 1)
                    : capsule.direction() == platform::CapsuleDirection::X ? glm::vec3(1, 0, 0)
                                                                           : glm::vec3(0, 1, 0));
        const float r = capsule.radius();
        // The capsule's height includes its round ends, so their centres lie half the height less
        // one radius from the middle: height 4 and radius 1 give 1. A height below the diameter
        // gives 0, which leaves a sphere.
        const float reach = std::max(0.0f, capsule.height() * 0.5f - r);
        // Starting inside out, so the first projected point replaces both bounds.
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (float end : {-reach, reach})
            for (const glm::vec3 d :
                 {glm::vec3(r, 0, 0), glm::vec3(-r, 0, 0), glm::vec3(0, r, 0), glm::vec3(0, -r, 0),
                  glm::vec3(0, 0, r), glm::vec3(0, 0, -r)}) {
                // Twelve points of the capsule are projected, six around each end's centre. They
                // all belong to the capsule, so their extent can fall a little short of its true
                // outline but not exceed it, and the size test errs on the strict side.
                const glm::vec2 p(camera.worldToScreenPoint(centre + axis * end + d, screen));
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        return hi - lo;
    }

    // The capsule has to sit on the same object as the StopAndStart component. The first one found
    // stands for every vehicle in the size test; null means the scene holds none.
    const platform::CapsuleCollider* tapCapsule() {
        for (platform::Object* o : world.engine->scene().allObjects())
            if (o->getComponent<StopAndStart>())
                if (const auto* c = o->getComponent<platform::CapsuleCollider>())
                    return c;
        return nullptr;
    }

    // Declared before the world, so it is built first and destroyed last, and messages logged
    // while the world starts up are captured as well.
    platform::LogCapture log;
    GameWorld world;
    int placed = 0;
};

TEST_P(LevelScenesTest, LoadsCleanlyAndPlacesTrafficOnItsLanes) {
    EXPECT_EQ(lc().currentLevelName, GetParam());
    EXPECT_GE(lc().Position.size(), 4u);
    // Ten seconds leave one to spare after the nine within which the second job comes.
    world.stepSeconds(10.0);
    for (const platform::LogLine& line : log.lines())
        EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
    // The first job places one vehicle, and the next comes within nine seconds.
    EXPECT_GE(placed, 2);
}

// A vehicle waiting at one lane's start must not hold another lane's start closed: the scheduler
// would then feed the first lane alone.
TEST_P(LevelScenesTest, StartAreasLieApartAndAVehicleAtOneStartLeavesTheOthersFree) {
    // Half sizes in x and z, as in startArea(); height plays no part in this test.
    const glm::vec3 area = lc().startRectProtection;
    // A car's collider, seen from above: half its width across and half its length along.
    constexpr float kHalfWidth = 0.95f, kHalfLength = 2.0f;
    const auto& lanes = lc().Position;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        const glm::vec3 along = glm::normalize(lanes[i].End - lanes[i].Start);
        // Half the car's size along the world's axes. A lane along x gives (2, 0, 0.95), a lane
        // along z (0.95, 0, 2); the figures are exact for lanes parallel to one of these axes.
        const glm::vec3 car =
            glm::abs(along) * kHalfLength + (glm::vec3(1, 0, 1) - glm::abs(along)) * kHalfWidth;
        // Both orders of a pair are visited, because the second check is not symmetric: the car
        // stands on lane i and the area belongs to lane j.
        for (std::size_t j = 0; j < lanes.size(); ++j) {
            if (i == j)
                continue;
            // Two upright boxes are apart as soon as they are apart on one axis, hence the "or"
            // below. Touching is allowed: with area.x = 3, starts 6 apart in x pass.
            const glm::vec3 gap = glm::abs(lanes[i].Start - lanes[j].Start);
            EXPECT_TRUE(gap.x >= 2 * area.x || gap.z >= 2 * area.z)
                << "the start areas of lanes " << i << " and " << j << " overlap";
            EXPECT_TRUE(gap.x >= area.x + car.x || gap.z >= area.z + car.z)
                << "a car at the start of lane " << i << " stands in the start area of lane " << j;
        }
    }
}

TEST_P(LevelScenesTest, EveryLaneIsInViewFromItsStartAreaOnAtEveryShapeOfScreen) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        world.engine->setScreenSize(s.width, s.height);
        // The camera is read after a step at the new size, so the picture measured belongs to this
        // screen.
        world.step();
        const platform::Camera* camera = platform::Camera::main(world.engine->scene());
        ASSERT_NE(camera, nullptr);
        const glm::vec2 screen(s.width, s.height);
        for (std::size_t i = 0; i < lc().Position.size(); ++i)
            for (const glm::vec3& corner : startArea(lc().Position[i])) {
                const glm::vec3 p = camera->worldToScreenPoint(corner, screen);
                // z is the distance in front of the camera. A point behind it can still project to
                // pixels inside the screen, so the x and y test alone would not be enough.
                EXPECT_GT(p.z, camera->nearClip) << "lane " << i;
                EXPECT_TRUE(p.x >= 0 && p.x <= screen.x && p.y >= 0 && p.y <= screen.y)
                    << "lane " << i << ": corner " << corner.x << ", " << corner.y << ", "
                    << corner.z << " shows at " << p.x << ", " << p.y;
            }
    }
}

// At 4:3 (a tablet, with larger pixels) the play area's width leaves a car a little less.
TEST_P(LevelScenesTest, ACarIsBigEnoughToTapAnywhereOnItsLaneOnAPhone) {
    const platform::CapsuleCollider* capsule = tapCapsule();
    ASSERT_NE(capsule, nullptr);
    for (const Screen& s : kScreens) {
        // Whole numbers multiplied crosswise compare the ratio without rounding: 1024 * 3 and 768
        // * 4 are both 3072.
        if (s.width * 3 == s.height * 4)
            continue;
        SCOPED_TRACE(s.name);
        world.engine->setScreenSize(s.width, s.height);
        world.step();
        const platform::Camera& camera = *platform::Camera::main(world.engine->scene());
        for (std::size_t i = 0; i < lc().Position.size(); ++i) {
            const PositionStruct& lane = lc().Position[i];
            const glm::vec3 heading = glm::normalize(lane.End - lane.Start);
            // From the start to the scoring point, where the player has to act.
            for (float t : {0.0f, 0.25f, 0.5f}) {
                // t is a share of the way to the scoring point, not of the lane. If that point
                // lies halfway down the lane, t = 0.5 is a quarter of the lane.
                const glm::vec3 at = lane.Start + (lane.getPointOfScore() - lane.Start) * t;
                const glm::vec2 size =
                    capsulePixels(*capsule, at, heading, camera, glm::vec2(s.width, s.height));
                // The smaller side decides: 60 x 50 pixels pass, 200 x 40 do not.
                EXPECT_GE(std::min(size.x, size.y), kFingerPixels)
                    << "lane " << i << " at " << t << ": " << size.x << " x " << size.y;
            }
        }
    }
}

// The turned camera of an upright phone still finds the car under a finger.
TEST_P(LevelScenesTest, ATapOnAnUprightScreenStopsTheCarUnderIt) {
    // Set before the run, so the level plays its ten seconds on the upright screen and the camera
    // has turned by the time it is read.
    world.engine->setScreenSize(720, 1280);
    // The help dialog would freeze the run over the road; the level opens with one vehicle and
    // the next job comes within nine seconds.
    for (const char* key : PrefKeys::kHelpShownKeys)
        world.engine->prefs().setInt(key, 1);
    world.stepSeconds(10.0);
    const platform::Camera& camera = *platform::Camera::main(world.engine->scene());
    ASSERT_TRUE(camera.turned());
    const glm::vec2 screen(720, 1280);
    Vehicle::Engine* target = nullptr;
    glm::vec2 pixel{0.0f};
    for (platform::Object* o : world.engine->scene().allObjects()) {
        // Only a vehicle that is already running can show that the tap stopped it. Ambulances are
        // passed over.
        auto* v = o->getComponent<Vehicle::Engine>();
        if (!v || !o->activeInHierarchy() || dynamic_cast<Vehicle::Ambulance*>(v) ||
            v->status != VehicleStatus::Running)
            continue;
        // The car's origin must project in front of the camera and inside the picture, with no
        // interface element over that pixel, since the tap could land on the element instead of
        // the car.
        const glm::vec3 p = camera.worldToScreenPoint(o->transform().position(), screen);
        if (p.z > 0 && p.x > 0 && p.x < screen.x && p.y > 0 && p.y < screen.y &&
            !platform::Canvas::interfaceAt(world.engine->scene(), glm::vec2(p))) {
            target = v;
            pixel = glm::vec2(p);
            break;
        }
    }
    ASSERT_NE(target, nullptr) << "no running car in view";
    // Press and release each get a step of their own, so the game meets them one after the other.
    // The status is read after the second.
    world.engine->input().pressFinger(0, pixel);
    world.step();
    world.engine->input().releaseFinger(0, pixel);
    world.step();
    EXPECT_EQ(target->status, VehicleStatus::Stop);
}

// What the level models around its roads: every piece of scenery but the ground and the roads
// and pavements that run on to the horizon. Beyond it the ground is bare.
struct Modelled {
    // The second component, y, holds world z. The bounds start inside out, so an area to which
    // nothing was added holds no point.
    glm::vec2 lo{1e9f}, hi{-1e9f}; // x and z

    // Height is ignored and the edges count as inside.
    bool holds(glm::vec3 p) const {
        return p.x >= lo.x && p.x <= hi.x && p.z >= lo.y && p.z <= hi.y;
    }
};

// The result is one upright rectangle around the counted pieces, so bare ground between two of
// them counts as modelled. The scene must have an object at the path "Scenery".
Modelled modelledArea(platform::Scene& scene) {
    Modelled area;
    constexpr float kToTheHorizon = 400.0f;
    const platform::Object* scenery = scene.findPath("Scenery");
    for (const platform::MeshRenderer* mesh :
         scenery->getComponentsInChildren<platform::MeshRenderer>()) {
        // The columns of this matrix are the edges of the unit shape in the world, so their
        // lengths are its true sizes however it is turned. A plane 1000 wide is left out; a house
        // of 10 by 8 is counted.
        const glm::mat4 m = mesh->shapeToWorld();
        if (glm::length(glm::vec3(m[0])) > kToTheHorizon ||
            glm::length(glm::vec3(m[2])) > kToTheHorizon)
            continue;
        for (int c = 0; c < 4; ++c) {
            // The four corners of the shape's footprint, at mid-height. They pass through the full
            // matrix, so a house turned by 45 degrees adds its turned corners.
            const glm::vec4 q = m * glm::vec4(c & 1 ? 0.5f : -0.5f, 0.0f, c & 2 ? 0.5f : -0.5f, 1);
            area.lo = glm::min(area.lo, glm::vec2(q.x, q.z));
            area.hi = glm::max(area.hi, glm::vec2(q.x, q.z));
        }
    }
    return area;
}

TEST_P(LevelScenesTest, NoEdgeOfWhatTheLevelModelsIsInViewAtAnyShapeOfScreen) {
    // Measured once for all screens, from the scene as it was loaded.
    const Modelled area = modelledArea(world.engine->scene());
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        world.engine->setScreenSize(s.width, s.height);
        world.step();
        const platform::Camera& camera = *platform::Camera::main(world.engine->scene());
        const glm::vec2 screen(s.width, s.height);
        // The corners and the middles of the picture's sides, where the ground reaches furthest.
        for (float u : {0.0f, 0.5f, 1.0f})
            for (float v : {0.0f, 0.5f, 1.0f}) {
                const platform::Ray ray = camera.screenPointToRay(screen * glm::vec2(u, v), screen);
                // The ray has to point downwards before the next step: a level one would divide by
                // zero, and a rising one would give a point behind the camera.
                ASSERT_LT(ray.direction.y, 0.0f) << "the sky shows at " << u << ", " << v;
                // Where the ray meets the plane y = 0. From a height of 20 with direction.y = -0.5
                // the quotient is -40, so the point lies 40 ray lengths ahead.
                const glm::vec3 ground =
                    ray.origin - ray.direction * (ray.origin.y / ray.direction.y);
                // The patch of ground in the picture and the area are both convex, so when the
                // four corners lie inside, the whole patch does.
                EXPECT_TRUE(area.holds(ground))
                    << "at " << u << ", " << v << " the picture shows the ground at " << ground.x
                    << ", " << ground.z << ", outside " << area.lo.x << ".." << area.hi.x << " x "
                    << area.lo.y << ".." << area.hi.y;
            }
    }
}

// Whether the segment from `from` to `to` passes through the shape's box.
bool passesThrough(const platform::MeshRenderer& mesh, glm::vec3 from, glm::vec3 to) {
    // In the shape's own space its box runs from -0.5 to 0.5 on each axis, so turned and stretched
    // shapes need no special case. Fractions along the segment stay the same there. The shape's
    // matrix must be invertible, so no side may be zero.
    const glm::mat4 toUnit = glm::inverse(mesh.shapeToWorld());
    const glm::vec3 a(toUnit * glm::vec4(from, 1.0f));
    const glm::vec3 d = glm::vec3(toUnit * glm::vec4(to, 1.0f)) - a;
    // The part of the segment still inside, as fractions of its length. Starting from 0 to 1
    // leaves out a box that lies beyond `to` or behind `from`.
    float enter = 0.0f, leave = 1.0f;
    for (int k = 0; k < 3; ++k) {
        // The segment runs parallel to this pair of faces. It either misses the box altogether or
        // is not limited by them, and dividing by d[k] would be meaningless.
        if (std::abs(d[k]) < 1e-6f) {
            if (std::abs(a[k]) > 0.5f)
                return false;
            continue;
        }
        // The fractions at which the two faces are crossed. From a = -1.5 with d = 2 they are 0.5
        // and 1, so the second half of the segment is between the faces.
        float t0 = (-0.5f - a[k]) / d[k], t1 = (0.5f - a[k]) / d[k];
        // A segment running towards the negative side meets the far face first.
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    // Strictly less, so a segment that touches the box at a single point does not pass through it.
    return enter < leave;
}

TEST_P(LevelScenesTest, NoBuildingHidesALaneWhereItIsInView) {
    // Buildings, barns and silos: whatever stands taller than a vehicle and is not a post.
    std::vector<const platform::MeshRenderer*> tall;
    for (platform::Object* o : world.engine->scene().allObjects())
        if (const auto* mesh = o->getComponent<platform::MeshRenderer>()) {
            const glm::mat4 m = mesh->shapeToWorld();
            const float height = glm::length(glm::vec3(m[1]));
            const float thinnest =
                std::min(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[2])));
            bool vehicle = false; // road vehicles and the train move; they are not scenery
            // The tag may sit on a parent of the mesh's object, so the walk goes from the object
            // itself up to the root.
            for (const platform::Object* a = o; a; a = a->parent())
                vehicle = vehicle || a->compareTag("Vehicle");
            // A lamp post 5 high and 0.2 thick is left out; a silo 8 high and 4 across is kept.
            if (!vehicle && height > 3.0f && thinnest > 1.0f)
                tall.push_back(mesh);
        }
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        world.engine->setScreenSize(s.width, s.height);
        world.step();
        const platform::Camera& camera = *platform::Camera::main(world.engine->scene());
        // Read again for each screen, after the step, because the camera may stand elsewhere for
        // another shape.
        const glm::vec3 eye = camera.transform().position();
        const glm::vec2 screen(s.width, s.height);
        for (std::size_t i = 0; i < lc().Position.size(); ++i) {
            const PositionStruct& lane = lc().Position[i];
            const float length = glm::distance(lane.Start, lane.End);
            // A level unit vector at right angles to the lane, so side = -1 and 1 lie one unit to
            // either side. The lane must have a length and must not be vertical.
            const glm::vec3 across =
                glm::normalize(glm::cross(lane.End - lane.Start, glm::vec3(0, 1, 0)));
            for (float along = 0.0f; along <= length; along += 1.0f)
                // Both sides of a vehicle where its wheels meet the road, and the middle.
                for (float side : {-1.0f, 0.0f, 1.0f}) {
                    // The point is raised by 0.05, so the line of sight ends just above the lane
                    // and not on it.
                    const glm::vec3 at = lane.Start + (lane.End - lane.Start) * (along / length) +
                                         across * side + glm::vec3(0.0f, 0.05f, 0.0f);
                    const glm::vec3 p = camera.worldToScreenPoint(at, screen);
                    // A stretch of lane outside the picture may be hidden, since the player cannot
                    // see it anyway.
                    if (p.x < 0 || p.x > screen.x || p.y < 0 || p.y > screen.y)
                        continue;
                    for (const platform::MeshRenderer* mesh : tall)
                        EXPECT_FALSE(passesThrough(*mesh, eye, at))
                            << "lane " << i << " " << along << " m from its start is behind "
                            << mesh->object().name();
                }
        }
    }
}

// The level's name becomes the end of the test's name, so level names must be unique and made of
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Levels, LevelScenesTest, ::testing::ValuesIn(gameLevelNames()),
                         [](const auto& c) { return c.param; });

} // namespace
} // namespace tapstop::test
