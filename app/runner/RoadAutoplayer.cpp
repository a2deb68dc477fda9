#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectTransform.h"
#include "runner/Autoplayer.h"

namespace tapstop {

namespace {

// What the player can see of one vehicle, and what it remembers about it.
struct Seen {
    glm::vec3 position{0.0f};
    glm::vec3 heading{0.0f, 0.0f, 1.0f};
    float speed = 0.0f;
    float cruise = 8.0f;    // speed it had when last seen moving
    bool present = false;   // on the road this frame
    bool heldByMe = false;  // I stopped it and it has not been let go yet
    bool ignoresTaps = false;
    double lastTap = -10.0;
    double heldSince = 0.0;
    int frame = -1;
};

constexpr float kVehicleLength = 4.5f;
constexpr float kCrossingMargin = 1.6f; // seconds between two vehicles through one point
constexpr float kLookAhead = 6.0f;      // seconds ahead worth worrying about
constexpr double kTapCooldown = 0.4;

float flatLength(glm::vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// When a vehicle reaches and leaves the point where its path meets another's, in seconds, or
// nothing when the paths do not meet ahead of both.
struct Crossing {
    bool meets = false;
    float distA = 0.0f;
    float distB = 0.0f;
};

Crossing crossing(const Seen& a, const Seen& b) {
    const glm::vec2 pa(a.position.x, a.position.z), pb(b.position.x, b.position.z);
    const glm::vec2 da(a.heading.x, a.heading.z), db(b.heading.x, b.heading.z);
    const float denom = da.x * db.y - da.y * db.x;
    if (std::abs(denom) < 0.2f)
        return {};
    const glm::vec2 d = pb - pa;
    const float ta = (d.x * db.y - d.y * db.x) / denom;
    const float tb = (d.x * da.y - d.y * da.x) / denom;
    // Behind a vehicle by more than its length, the crossing point is already cleared.
    if (ta < -kVehicleLength || tb < -kVehicleLength)
        return {};
    return {true, ta, tb};
}

class RoadAutoplayer final : public Autoplayer {
public:
    std::vector<glm::vec2> decide(platform::Engine& engine) override {
        std::vector<glm::vec2> taps;
        platform::Scene& scene = engine.scene();
        if (&scene != lastScene_) {
            seen_.clear();
            lastScene_ = &scene;
        }
        platform::Camera* camera = platform::Camera::main(scene);
        if (!camera)
            return taps;
        const double now = engine.time().realtimeSinceStartup();
        const float dt = std::max(1e-4f, engine.time().unscaledDeltaTime());
        ++frame_;
        look(scene, dt);
        // A help dialog freezes the run: read it, then press its close button as a player would.
        if (auto p = helpCloseButton(scene, now)) {
            taps.push_back(*p);
            return taps;
        }
        if (engine.time().timeScale() == 0.0f)
            return taps;

        platform::Object* gui = scene.findPath("GUI");
        platform::Canvas* canvas = gui ? gui->getComponent<platform::Canvas>() : nullptr;
        const glm::vec2 screen(static_cast<float>(engine.screenWidth()), static_cast<float>(engine.screenHeight()));
        auto tapOn = [&](platform::Object* o, Seen& s) {
            if (now - s.lastTap < kTapCooldown)
                return false;
            const glm::vec3 p = camera->worldToScreenPoint(s.position + glm::vec3(0, 0.8f, 0), screen);
            if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > screen.x || p.y > screen.y)
                return false;
            // A tap on the interface would press a button (pause), not the vehicle.
            if (canvas && canvas->hitTest({p.x, p.y}))
                return false;
            s.lastTap = now;
            taps.push_back({p.x, p.y});
            (void)o;
            return true;
        };

        // Stop whoever would arrive second at a shared point, or would run into a standing vehicle.
        for (platform::Object* o : order_) {
            Seen& a = seen_[o];
            if (a.speed < 0.5f || a.heldByMe || a.ignoresTaps)
                continue;
            if (danger(o, a, a.speed) && !followerTooClose(o, a) && tapOn(o, a)) {
                a.heldByMe = true;
                a.heldSince = now;
            }
        }
        // Emergency vehicles ignore taps: when one keeps going after a stop tap, remember it.
        for (platform::Object* o : order_)
            if (Seen& s = seen_[o]; s.heldByMe && s.speed > 1.0f && now - s.lastTap > 0.6) {
                s.ignoresTaps = true;
                s.heldByMe = false;
            }
        // Let go the longest-held vehicle whose way is clear, one per frame.
        platform::Object* best = nullptr;
        for (platform::Object* o : order_)
            if (Seen& s = seen_[o]; s.heldByMe && now - s.lastTap > 0.5 && !danger(o, s, s.cruise))
                if (!best || s.heldSince < seen_[best].heldSince)
                    best = o;
        if (best && tapOn(best, seen_[best]))
            seen_[best].heldByMe = false;
        return taps;
    }

private:
    std::optional<glm::vec2> helpCloseButton(platform::Scene& scene, double now) {
        platform::Object* help = scene.findPath("GUI/Help");
        if (!help || !help->activeInHierarchy())
            return std::nullopt;
        for (platform::Transform* t : help->transform().children()) {
            platform::Object* close = t->object().findChild("Holder/Close");
            if (!close || !close->activeInHierarchy() || !close->getComponent<platform::Button>())
                continue;
            auto* rect = close->getComponent<platform::RectTransform>();
            auto* canvas = scene.findPath("GUI") ? scene.findPath("GUI")->getComponent<platform::Canvas>() : nullptr;
            if (!rect || !canvas)
                continue;
            if (helpSeenAt_ < 0)
                helpSeenAt_ = now;
            if (now - helpSeenAt_ < 1.5) // time to read it
                return std::nullopt;
            if (now - lastHelpTap_ < 0.5)
                return std::nullopt;
            lastHelpTap_ = now;
            const float s = platform::Canvas::scaleFactor(canvas->screenSize());
            return rect->rect().center() * s;
        }
        helpSeenAt_ = -1;
        return std::nullopt;
    }

    void look(platform::Scene& scene, float dt) {
        for (auto& [o, s] : seen_)
            s.present = false;
        order_.clear();
        for (platform::Object* o : scene.allObjects()) {
            if (!o->activeInHierarchy() || !o->compareTag("Vehicle"))
                continue;
            if (o->parent() && o->parent()->compareTag("Vehicle"))
                continue;
            Seen& s = seen_[o];
            const glm::vec3 p = o->transform().position();
            glm::vec3 f = o->transform().forward();
            f.y = 0;
            const float fl = flatLength(f);
            s.heading = fl > 1e-4f ? f / fl : glm::vec3(0, 0, 1);
            const bool fresh = s.frame != frame_ - 1;
            s.speed = fresh ? 0.0f : flatLength(p - s.position) / dt;
            if (fresh) {
                // A new trip (or a pooled copy reused): forget what was known of the last one.
                s.heldByMe = false;
                s.ignoresTaps = false;
                s.speed = 4.0f;
            }
            if (s.speed > 1.0f)
                s.cruise = std::max(s.speed, 4.0f);
            s.position = p;
            s.present = true;
            s.frame = frame_;
            order_.push_back(o);
        }
    }

    // A vehicle stops dead when tapped: with another one close behind, stopping it causes the crash.
    bool followerTooClose(platform::Object* o, const Seen& a) {
        for (platform::Object* other : order_) {
            if (other == o)
                continue;
            const Seen& b = seen_[other];
            const glm::vec3 rel = a.position - b.position;
            const float behind = glm::dot(glm::vec3(rel.x, 0, rel.z), b.heading);
            const float side = std::abs(b.heading.x * rel.z - b.heading.z * rel.x);
            if (glm::dot(a.heading, b.heading) > 0.9f && side < 1.5f && behind > 0 &&
                behind - kVehicleLength < 1.5f + b.speed * 0.6f && !b.heldByMe)
                return true;
        }
        return false;
    }

    // Whether vehicle `o`, moving at `speed`, would meet another vehicle.
    bool danger(platform::Object* o, const Seen& a, float speed) {
        speed = std::max(speed, 1.0f);
        for (platform::Object* other : order_) {
            if (other == o)
                continue;
            const Seen& b = seen_[other];
            const glm::vec3 rel = b.position - a.position;
            const float ahead = glm::dot(glm::vec3(rel.x, 0, rel.z), a.heading);
            const float side = std::abs(a.heading.x * rel.z - a.heading.z * rel.x);
            const bool sameWay = glm::dot(a.heading, b.heading) > 0.9f;
            if (sameWay && side < 1.5f) {
                // Same lane: keep a gap to a slower vehicle ahead.
                const float gap = ahead - kVehicleLength;
                if (ahead > 0 && gap < 2.0f + std::max(0.0f, speed - b.speed) * 1.2f)
                    return true;
                continue;
            }
            const Crossing c = crossing(a, b);
            if (!c.meets)
                continue;
            const float bSpeed = b.speed < 0.5f ? 0.0f : b.speed;
            const float ta = c.distA / speed;
            if (ta > kLookAhead || c.distA < 0.5f * kVehicleLength)
                continue; // far away, or already in the crossing: going on is safest
            if (bSpeed == 0.0f) {
                // A standing vehicle on the other path blocks the point while it stands on it.
                if (std::abs(c.distB) < kVehicleLength)
                    return true;
                continue;
            }
            const float tb = c.distB / bSpeed;
            if (tb > kLookAhead + kCrossingMargin)
                continue;
            const float clearA = (c.distA + kVehicleLength) / speed;
            const float clearB = (c.distB + kVehicleLength) / bSpeed;
            // Overlap of the windows in which each occupies the point.
            const bool overlap = ta < clearB + kCrossingMargin * 0.5f && tb < clearA + kCrossingMargin * 0.5f;
            if (overlap && (ta >= tb || b.ignoresTaps || c.distB < 0.5f * kVehicleLength))
                return true;
        }
        return false;
    }

    std::map<platform::Object*, Seen> seen_;
    // Vehicles on the road this frame in scene order, so decisions replay the same for a seed.
    std::vector<platform::Object*> order_;
    platform::Scene* lastScene_ = nullptr;
    double helpSeenAt_ = -1;
    double lastHelpTap_ = -10;
    int frame_ = 0;
};

} // namespace

std::unique_ptr<Autoplayer> makeAutoplayer() { return std::make_unique<RoadAutoplayer>(); }

} // namespace tapstop
