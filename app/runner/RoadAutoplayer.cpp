#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "game/GameController.h"
#include "hazards/RoadClosure.h"
#include "levels/LevelController.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectTransform.h"
#include "runner/Autoplayer.h"
#include "runner/TrafficPlan.h"
#include "vehicles/AvoidCrashFront.h"
#include "vehicles/Engine.h"
#include "vehicles/StopAndStart.h"

namespace tapstop {

namespace {

constexpr double kTapCooldown = 0.2; // a tap shows its effect within two frames
constexpr int kStandingFrames = 2;   // a driving vehicle never stays put that long
constexpr int kFailedStopsToGiveUp = 3;
constexpr float kStillDistance = 0.002f;
constexpr int kSpeedFrames = 3;
constexpr float kTapHeight = 0.9f; // the middle of a vehicle's body, where a finger lands
// Where along a vehicle to try a tap, from its middle outwards, when a neighbour covers the middle.
constexpr float kTapOffsets[] = {0.0f, 1.2f, -1.2f, 2.0f, -2.0f};

// What the player remembers of one vehicle between frames.
struct Seen {
    glm::vec3 position{0.0f};
    // Positions of the last frames, newest last. Frames hold one or two physics steps, so speed is
    // taken over several of them.
    std::array<glm::vec2, kSpeedFrames + 1> track{};
    int tracked = 0;
    float speed = 0.0f;
    int stillFrames = 0;
    int lastFrame = -10;
    double lastTap = -10.0;
    int tapFrame = -10;
    bool tappedToStop = false;
    int failedStops = 0;
    bool ignoresTaps = false;
    float halfLength = 2.2f;
    float halfWidth = 0.95f;
    // An active front sensor, when the vehicle has one: it stops and restarts the vehicle itself.
    const AvoidCrashFront* sensor = nullptr;
    // Whether it is held, which shows at once (it halts dead, its brake lights come on).
    const Vehicle::Engine* engine = nullptr;

    bool held() const { return engine && engine->status == VehicleStatus::Stop; }
};

// An ambulance or a police car, told as a player tells it: by its kind (the pool it comes from)
// or by the pair of flashing lights it carries. Taps never stop one.
bool looksLikeEmergencyVehicle(const platform::Object& vehicle) {
    const platform::Object* kind = vehicle.parent();
    if (kind && (kind->name() == "Ambulance" || kind->name() == "Police"))
        return true;
    return vehicle.findChild("Light_1") && vehicle.findChild("Light_2");
}

// How far ahead of the vehicle's centre its sensor reaches, while it would stop the vehicle.
float sensorReach(const AvoidCrashFront* sensor) {
    if (!sensor || !sensor->isActiveAndEnabled() || !sensor->InSafeArea)
        return 0.0f;
    const auto* box = sensor->object().getComponent<platform::BoxCollider>();
    if (!box)
        return 0.0f;
    return sensor->transform().localPosition().z + box->center().z + box->size().z / 2.0f;
}

// Seconds until an armed sensor restarts its vehicle (the countdown runs while it stands).
float selfStartIn(const AvoidCrashFront* sensor) {
    if (!sensor || !sensor->isActiveAndEnabled() || !sensor->Stopped)
        return std::numeric_limits<float>::infinity();
    return std::max(0.0f, sensor->StartAfter - sensor->StopCounter);
}

// What one look at a vehicle tells: whether it is bigger than a car (a van), and whether taps can
// stop it at all (flashing lights on an ambulance or a police car). Cars keep the sizes above,
// which leave room to spare.
void firstLook(Seen& s, const platform::Object& o) {
    if (const auto* box = o.getComponent<platform::BoxCollider>()) {
        const glm::vec3 size = box->size() * o.transform().lossyScale();
        s.halfLength = std::max(s.halfLength, size.z * 0.5f);
        s.halfWidth = std::max(s.halfWidth, size.x * 0.5f);
    }
    const auto* engine = o.getComponent<Vehicle::Engine>();
    s.ignoresTaps = (engine && engine->unstoppable) || looksLikeEmergencyVehicle(o);
}

class RoadAutoplayer final : public Autoplayer {
public:
    std::vector<glm::vec2> decide(platform::Engine& engine) override {
        std::vector<glm::vec2> taps;
        platform::Scene& scene = engine.scene();
        // A new scene (a reloaded one may sit where the old one was): new vehicles, perhaps
        // other roads.
        const double sinceLoad = engine.time().timeSinceLevelLoad();
        if (&scene != lastScene_ || sinceLoad < lastSinceLoad_) {
            seen_.clear();
            plan_ = TrafficPlan{};
            lastScene_ = &scene;
            findHazards(scene);
            readLanes(scene);
            platform::Object* controller = scene.find("GameController");
            game_ = controller ? controller->getComponent<GameController>() : nullptr;
        }
        lastSinceLoad_ = sinceLoad;
        ++frame_;
        // Once the run is over nothing a player taps changes it, so nothing is looked at.
        if (game_ && game_->getGameOverFlag())
            return taps;
        const double now = engine.time().realtimeSinceStartup();
        // A help dialog freezes the run: read it, then press its close button as a player would.
        if (auto p = helpCloseButton(scene, now)) {
            taps.push_back(*p);
            return taps;
        }
        const float dt = engine.time().deltaTime();
        platform::Camera* camera = platform::Camera::main(scene);
        if (!camera || dt <= 0.0f)
            return taps;
        look(scene, dt);

        std::vector<RoadVehicle> road;
        road.reserve(vehicles_.size());
        for (platform::Object* o : vehicles_) {
            const Seen& s = seen_[o];
            const glm::vec3 f = o->transform().forward();
            const glm::vec2 heading = glm::length(glm::vec2(f.x, f.z)) > 1e-4f
                                          ? glm::normalize(glm::vec2(f.x, f.z))
                                          : glm::vec2(0.0f, 1.0f);
            const bool standing = s.held() || s.stillFrames >= kStandingFrames;
            road.push_back({{s.position.x, s.position.z},
                            heading,
                            s.speed,
                            standing,
                            s.ignoresTaps,
                            s.tappedToStop && !standing && now - s.lastTap < kTapCooldown,
                            s.halfLength,
                            s.halfWidth,
                            selfStartIn(s.sensor),
                            sensorReach(s.sensor)});
        }
        const std::vector<bool> stop = plan_.decide(road, barriers());
        const glm::vec2 screen(static_cast<float>(engine.screenWidth()),
                               static_cast<float>(engine.screenHeight()));
        for (std::size_t i = 0; i < vehicles_.size(); ++i) {
            platform::Object* o = vehicles_[i];
            Seen& s = seen_[o];
            // A stop undone in the tap's own frame (its front sensor stopped it there too, and the
            // tap set it going again) shows from the next frame: tap again at once.
            const bool stopUndone = s.tappedToStop && frame_ > s.tapFrame && !road[i].standing &&
                                    s.engine && s.engine->status == VehicleStatus::Running;
            // One that sets off by itself in a moment needs no tap to go, and one could not hold
            // it.
            if (s.ignoresTaps || goesRegardless(road[i]) ||
                (now - s.lastTap < kTapCooldown && !stopUndone))
                continue;
            const bool standing = road[i].standing;
            if (s.tappedToStop && !standing) {
                // The last stop did not take: a tap that missed, or a vehicle that will not stop.
                if (++s.failedStops >= kFailedStopsToGiveUp) {
                    s.ignoresTaps = true;
                    continue;
                }
            }
            if (standing)
                s.failedStops = 0;
            s.tappedToStop = false;
            if (stop[i] == standing)
                continue;
            if (auto p = tapPoint(engine, *camera, o, screen)) {
                taps.push_back(*p);
                s.lastTap = now;
                s.tapFrame = frame_;
                s.tappedToStop = stop[i];
            }
        }
        return taps;
    }

private:
    std::optional<glm::vec2> helpCloseButton(platform::Scene& scene, double now) {
        platform::Object* help = scene.findPath("GUI/Help");
        if (!help || !help->activeInHierarchy())
            return std::nullopt;
        platform::Object* gui = scene.findPath("GUI");
        auto* canvas = gui ? gui->getComponent<platform::Canvas>() : nullptr;
        for (platform::Transform* t : help->transform().children()) {
            platform::Object* close = t->object().findChild("Holder/Close");
            if (!close || !close->activeInHierarchy() || !close->getComponent<platform::Button>())
                continue;
            auto* rect = close->getComponent<platform::RectTransform>();
            if (!rect || !canvas)
                continue;
            if (helpSeenAt_ < 0)
                helpSeenAt_ = now;
            if (now - helpSeenAt_ < 1.5) // time to read it
                return std::nullopt;
            if (now - lastHelpTap_ < 0.5)
                return std::nullopt;
            lastHelpTap_ = now;
            return rect->rect().center() * canvas->scale(canvas->screenSize());
        }
        helpSeenAt_ = -1;
        return std::nullopt;
    }

    void findHazards(platform::Scene& scene) {
        closures_.clear();
        for (platform::Object* o : scene.allObjects())
            if (auto* c = o->getComponent<RoadClosure>())
                closures_.push_back(c);
    }

    // The lanes a player sees painted on the road, known before traffic has driven them all.
    void readLanes(platform::Scene& scene) {
        platform::Object* controller = scene.find("GameController");
        const auto* lc = controller ? controller->getComponent<LevelController>() : nullptr;
        if (!lc)
            return;
        for (const PositionStruct& lane : lc->Position)
            plan_.knowPath({lane.Start.x, lane.Start.z},
                           {lane.End.x - lane.Start.x, lane.End.z - lane.Start.z},
                           Seen{}.halfWidth);
    }

    // What a player keeps off: whatever the hazards say they close now (the way ahead of a
    // running chicken, a track whose signal blinks, ...).
    std::vector<RoadBarrier> barriers() const {
        std::vector<RoadBarrier> out;
        for (const RoadClosure* c : closures_)
            for (const ClosedStretch& s : c->stretches())
                out.push_back({s.from, s.to, s.halfWidth, s.deadly});
        return out;
    }

    // The vehicles on the road this frame, in scene order so that a seed replays the same.
    void look(platform::Scene& scene, float dt) {
        vehicles_.clear();
        for (platform::Object* o : scene.allObjects()) {
            if (!o->activeInHierarchy() || !o->compareTag("Vehicle"))
                continue;
            if (o->parent() && o->parent()->compareTag("Vehicle"))
                continue;
            // A train's cars carry the tag too, but only road vehicles take taps.
            if (!o->getComponent<Vehicle::Engine>())
                continue;
            Seen& s = seen_[o];
            const glm::vec3 p = o->transform().position();
            if (s.lastFrame != frame_ - 1) {
                // A new trip, or a pooled copy handed out again: it starts from rest.
                s = Seen{};
                s.position = p;
                firstLook(s, *o);
                s.sensor = o->getComponentInChildren<AvoidCrashFront>();
                s.engine = o->getComponent<Vehicle::Engine>();
            }
            const glm::vec2 flat(p.x, p.z);
            const float moved = glm::length(flat - glm::vec2(s.position.x, s.position.z));
            if (s.tracked == kSpeedFrames + 1)
                std::rotate(s.track.begin(), s.track.begin() + 1, s.track.end());
            else
                ++s.tracked;
            s.track[s.tracked - 1] = flat;
            const int span = s.tracked - 1;
            s.speed = span > 0 ? glm::length(flat - s.track[0]) / (dt * span) : 0.0f;
            s.stillFrames = moved < kStillDistance && s.lastFrame >= 0 ? s.stillFrames + 1 : 0;
            s.position = p;
            s.lastFrame = frame_;
            vehicles_.push_back(o);
        }
    }

    // A point on screen where a tap lands on this vehicle's tap area and on no widget, if any.
    std::optional<glm::vec2> tapPoint(platform::Engine& engine, const platform::Camera& camera,
                                      platform::Object* vehicle, glm::vec2 screen) const {
        const glm::vec3 centre =
            vehicle->transform().position() + glm::vec3(0.0f, kTapHeight, 0.0f);
        const glm::vec3 forward = vehicle->transform().forward();
        for (float offset : kTapOffsets) {
            const glm::vec3 p = camera.worldToScreenPoint(centre + forward * offset, screen);
            if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > screen.x || p.y > screen.y)
                continue;
            const glm::vec2 pixel(p.x, p.y);
            if (platform::Canvas::interfaceAt(engine.scene(), pixel))
                continue; // it would press a button, not the vehicle
            const auto hit = engine.physics().raycast(camera.screenPointToRay(pixel, screen),
                                                      std::numeric_limits<float>::infinity(),
                                                      StopAndStart::kTapLayerMask);
            if (hit && hit->collider &&
                hit->collider->object().transform().isChildOf(vehicle->transform()))
                return pixel;
        }
        return std::nullopt;
    }

    std::unordered_map<platform::Object*, Seen> seen_;
    std::vector<platform::Object*> vehicles_;
    std::vector<const RoadClosure*> closures_;
    const GameController* game_ = nullptr;
    TrafficPlan plan_;
    platform::Scene* lastScene_ = nullptr;
    double lastSinceLoad_ = 0.0;
    double helpSeenAt_ = -1;
    double lastHelpTap_ = -10;
    int frame_ = 0;
};

} // namespace

std::unique_ptr<Autoplayer> makeAutoplayer() {
    return std::make_unique<RoadAutoplayer>();
}

} // namespace tapstop
