#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/scene/FieldTable.h"

namespace platform {

// Camera-facing billboards emitted from the object's position. Particles start along the
// object's up (+Y) within a cone of `spread` degrees (180 sends them every way), live in world
// space and are simulated in onUpdate with the scaled frame time, so they freeze at time scale 0.
// Random draws come from a generator seeded from engine().random() at each play(), so a run's
// seed replays the same particles.
class ParticleSystem : public Component {
public:
    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
    };

    float emissionRate = 10.0f; // particles per second while emitting
    float lifetime = 1.0f;      // seconds
    float startSpeed = 2.0f;    // world units per second
    float spread = 25.0f;       // cone half-angle, degrees
    float startSize = 0.3f;     // world units
    float endSize = 0.1f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float gravity = 0.0f; // downward acceleration, world units per second squared
    int maxParticles = 100;
    bool playOnAwake = true; // starts playing each time it is enabled
    bool loop = true;
    float duration = 1.0f; // seconds of one emission cycle

    // What scene data may ask for.
    static constexpr FieldRange<float> kEmissionRateRange{0.0f, 1000.0f};
    static constexpr FieldRange<int> kMaxParticlesRange{0, 1000};
    static constexpr FieldRange<float> kLifetimeRange{0.0f, 60.0f};
    static constexpr FieldRange<float> kDurationRange{0.0f, 3600.0f};
    static constexpr FieldRange<float> kSpreadRange{0.0f, 180.0f};

    static void describe(FieldTable<ParticleSystem>& t);

    // Starts a new emission cycle; particles already alive keep going.
    void play();
    // Ends emission; particles already alive finish their lives.
    void stop();
    // Emits n particles at once (never beyond maxParticles), playing or not.
    void emit(int n);
    // Removes every particle at once.
    void clear() { particles_.clear(); }
    bool isPlaying() const { return emitting_; }
    // True while emitting or while particles remain.
    bool isAlive() const { return emitting_ || !particles_.empty(); }

    const std::vector<Particle>& particles() const { return particles_; }
    // Size and colour of a particle at its age (start to end over its life).
    float sizeOf(const Particle& p) const;
    glm::vec4 colorOf(const Particle& p) const;

    // Moves the system on by dt scaled seconds; onUpdate calls it with the frame time.
    void simulate(float dt);

    void onLoad() override;
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

private:
    // Room for every particle it may hold, so emitting takes none from the heap.
    void makeRoom();
    // Draws this system's generator seed from the engine's, so a run's seed replays it.
    void seed();
    void spawnOne();

    std::vector<Particle> particles_;
    Random random_;
    bool seeded_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0.0f;
    float emitDebt_ = 0.0f;
};

} // namespace platform
