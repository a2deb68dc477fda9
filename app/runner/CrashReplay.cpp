/*
 * Plays a recorded session again in a second engine and shows the stretch around the crash. The
 * constructor builds that engine, runs it without pictures to shortly before the crash and puts
 * markers on the crashed vehicles; after that step() moves it on. Vehicles pass between the two
 * engines as paths: pathOf writes one from an object, and resolve follows it down the replay's own
 * scene.
 */
#include "runner/CrashReplay.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/WidgetBuild.h"
#include "runner/GameSetup.h"
#include "runner/Options.h"
#include "runner/ReplayPlayer.h"
#include "vehicles/Engine.h"

namespace tapstop {

namespace {
constexpr double kFrame = 1.0 / 30.0;
// What is shown after the crash, so the wreck is seen.
constexpr double kAfterSeconds = 1.0;

// Climbs from the object to its root, noting the index at each level, then reverses the list. The
// second child of the third root gives {2, 1}.
ObjectPath pathOf(const platform::Object& object, const platform::Scene& scene) {
    ObjectPath path;
    const platform::Transform* t = &object.transform();
    for (; t->parent(); t = t->parent())
        path.push_back(t->siblingIndex());
    const auto& roots = scene.roots();
    path.push_back(static_cast<int>(std::find(roots.begin(), roots.end(), t) - roots.begin()));
    std::reverse(path.begin(), path.end());
    return path;
}

// Gives nullptr for an empty path or an index outside the scene at hand, so a path that does not
// fit is dropped instead of read out of bounds.
platform::Object* resolve(const ObjectPath& path, platform::Scene& scene) {
    if (path.empty() || path[0] < 0 || path[0] >= static_cast<int>(scene.roots().size()))
        return nullptr;
    platform::Transform* t = scene.roots()[static_cast<std::size_t>(path[0])];
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i] < 0 || path[i] >= static_cast<int>(t->children().size()))
            return nullptr;
        t = t->child(path[i]);
    }
    return &t->object();
}

// A magenta disc under the vehicle and a ball above it, lit by themselves so they read at once
// on any car's colour and on the road.
void addMarker(platform::Scene& scene, platform::Object& vehicle) {
    const glm::vec4 marked(1.0f, 0.1f, 0.85f, 1.0f);
    platform::Object& disc = scene.createObject("ReplayMarker", &vehicle);
    auto& ring = disc.addComponent<platform::MeshRenderer>();
    ring.shape = platform::MeshShape::Cylinder;
    ring.size = glm::vec3(6.0f, 0.06f, 6.0f);
    ring.color = marked;
    ring.emissive = marked;
    ring.castShadow = false;
    platform::Object& pin = scene.createObject("ReplayMarkerPin", &vehicle);
    pin.transform().setLocalPosition(glm::vec3(0.0f, 4.0f, 0.0f));
    auto& ball = pin.addComponent<platform::MeshRenderer>();
    ball.shape = platform::MeshShape::Sphere;
    ball.size = glm::vec3(1.8f);
    ball.color = marked;
    ball.emissive = marked;
}
// Says over the picture that this is the crash seen again, where the run's pause button stood
// (the replay cannot be paused, so the button is hidden).
void labelAsReplay(platform::Scene& scene) {
    // This stands before the early return below, so a button that has become active again is
    // hidden at the next call as well.
    if (platform::Object* pause = scene.findPath("GUI/PauseBtn"); pause && pause->activeSelf())
        pause->setActive(false);
    // step() calls this after each frame it plays; the label is built once per scene.
    if (scene.find("ReplayLabel"))
        return;
    platform::Object& root = scene.createObject("ReplayLabel");
    root.setActive(false);
    root.addComponent<platform::Canvas>().sortOrder = 50;
    platform::Object& tag = platform::placeWidget(scene, "Tag", root, {1.0f, 1.0f},
                                                  {-20.0f, -20.0f}, {200.0f, 72.0f}, {1.0f, 1.0f});
    auto& back = tag.addComponent<platform::Image>();
    back.color = platform::DialogColors::kPanel;
    back.cornerRadius = 20.0f;
    back.raycastTarget = false;
    platform::addLabel(platform::fillWidget(scene, "Label", tag), "Replay", 40.0f,
                       platform::TextAlignment::MiddleCenter, platform::DialogColors::kAccent,
                       true);
    root.setActive(true);
}
} // namespace

// Paths are returned, not pointers, because the replay's engine holds different objects.
std::vector<ObjectPath> crashedVehicles(platform::Scene& scene) {
    std::vector<ObjectPath> out;
    for (platform::Object* o : scene.allObjects())
        if (const auto* e = o->getComponent<Vehicle::Engine>();
            e && e->status == VehicleStatus::Crash)
            out.push_back(pathOf(*o, scene));
    return out;
}

// The order matters: the clock is set before makeGameEngine, which reads it to work out the game's
// date, and the recorded state goes in before the start scene is built.
CrashReplay::CrashReplay(const ReplayFile& recording, std::int64_t crashFrame,
                         const std::vector<ObjectPath>& crashed)
    : file_(recording) {
    Options options;
    takeReplayOptions(file_, options);
    options.replayFile = "crash replay"; // a temporary store, never the player's
    clock_.set(file_.startTime);
    engine_ = makeGameEngine(options, &clock_, nullptr);
    startFromReplay(*engine_, file_);
    engine_->activateScene(engine_->scenes().build(file_.startScene));
    if (file_.debug)
        announceDebugMode(*engine_);
    player_ = std::make_unique<ReplayPlayer>(*engine_, clock_, file_, nullptr);
    // 8 s at 30 frames a second is 240 frames. A crash at frame 1000 is played silently up to 760
    // and shown up to 1030, or to the recording's end if that comes first.
    const auto lead = static_cast<std::int64_t>(kLeadSeconds / kFrame);
    endFrame_ =
        std::min(file_.frameCount, crashFrame + static_cast<std::int64_t>(kAfterSeconds / kFrame));
    // A crash at frame 100 makes the target -140, so nothing is skipped and the replay shows the
    // session from its start.
    while (player_->played() < crashFrame - lead && !player_->done())
        playFrame();
    // Only now, because the frames played above may have loaded another scene, and the paths are
    // looked up in the active one.
    mark(crashed);
    labelAsReplay(engine_->scene());
}

// Defined here because the header only declares Engine and ReplayPlayer, and unique_ptr needs the
// full types to delete them. The player goes before the engine, clock and file it was built on.
CrashReplay::~CrashReplay() = default;

void CrashReplay::playFrame() {
    player_->beforeFrame();
    engine_->frame();
}

void CrashReplay::mark(const std::vector<ObjectPath>& crashed) {
    for (const ObjectPath& path : crashed)
        if (platform::Object* o = resolve(path, engine_->scene()))
            addMarker(engine_->scene(), *o);
}

// Even ticks play a frame and odd ones leave the picture as it is. From frame 760 to 1030 that is
// 270 frames, so 540 calls return true. At the end tick_ stays even, so later calls return false
// too.
bool CrashReplay::step() {
    // Each recorded frame is shown for two pictures.
    if (tick_ % 2 == 0) {
        if (player_->played() >= endFrame_)
            return false;
        playFrame();
        labelAsReplay(engine_->scene()); // a scene the replay loads gets it too
    }
    ++tick_;
    return true;
}

} // namespace tapstop
