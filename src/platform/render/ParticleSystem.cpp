/*
 * Emits, moves and retires particles in one vector. Each frame onUpdate() passes the frame time to
 * simulate(), which ages and removes old particles before it works out how many new ones are due
 * and hands them to emit(). play() resets the cycle and reseeds the generator, while stop() only
 * ends emission and leaves living particles to simulate().
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

void ParticleSystem::describe(FieldTable<ParticleSystem>& t) {
    // Ranges far beyond any effect, which keep a bad file from asking for millions of particles.
    t.field("emissionRate", &ParticleSystem::emissionRate, kEmissionRateRange)
        .field("lifetime", &ParticleSystem::lifetime, kLifetimeRange)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("spread", &ParticleSystem::spread, kSpreadRange)
        .field("startSize", &ParticleSystem::startSize)
        .field("endSize", &ParticleSystem::endSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("endColor", &ParticleSystem::endColor)
        .field("gravity", &ParticleSystem::gravity)
        .field("maxParticles", &ParticleSystem::maxParticles, kMaxParticlesRange)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("loop", &ParticleSystem::loop)
        .field("duration", &ParticleSystem::duration, kDurationRange);
    t.method("Play", &ParticleSystem::play).method("Stop", &ParticleSystem::stop);
}

void ParticleSystem::seed() {
    // This takes one draw from the engine's generator, so the order in which systems are seeded
    // affects the particles each one gets.
    random_.reseed(engine().random().next());
    seeded_ = true;
}

void ParticleSystem::play() {
    seed();
    emitting_ = true;
    cycleTime_ = 0.0f;
    emitDebt_ = 0.0f;
}

void ParticleSystem::stop() {
    emitting_ = false;
}

void ParticleSystem::emit(int n) {
    // A burst may come before any play(), so the generator is seeded here on first use.
    if (!seeded_)
        seed();
    for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i)
        spawnOne();
}

void ParticleSystem::spawnOne() {
    // A direction in the cone around +Y: uniform in azimuth, uniform in the cosine of the angle.
    const float maxAngle = glm::radians(std::clamp(spread, 0.0f, 180.0f));
    // With spread 90 the cosine falls between 1 and 0, with 180 between 1 and -1, the full sphere.
    // Drawing the angle itself evenly would crowd particles around the axis.
    const float cosTheta = 1.0f - random_.value() * (1.0f - std::cos(maxAngle));
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = random_.range(0.0f, glm::two_pi<float>());
    const glm::vec3 local(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    Particle p;
    p.position = transform().position();
    p.velocity = transform().rotation() * local * startSpeed;
    // The minimum keeps the division by lifetime in sizeOf() and colorOf() away from zero.
    p.lifetime = std::max(1e-3f, lifetime);
    particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0.0f)
        return;
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so this frame's gravity already counts in the move.
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    // Removing the dead before emitting frees their places under maxParticles for this frame's new
    // particles, which start at age 0.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (!emitting_)
        return;
    float emitTime = dt;
    cycleTime_ += dt;
    if (cycleTime_ >= duration) {
        if (loop) {
            // Keeps the time past the end for the next cycle; the minimum avoids fmod by zero when
            // duration is 0.
            cycleTime_ = std::fmod(cycleTime_, std::max(1e-3f, duration));
        } else {
            // Only the part of this frame that was still inside the cycle emits.
            emitTime = std::max(0.0f, dt - (cycleTime_ - duration));
            emitting_ = false;
        }
    }
    // Fractions of a particle carry over between frames: at 10 per second and 0.016 s frames the
    // debt grows by 0.16, reaches 1.12 on the seventh frame, emits one and keeps 0.12.
    emitDebt_ += std::max(0.0f, emissionRate) * emitTime;
    const int due = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(due);
    emit(due); // already seeded, by play()
}

float ParticleSystem::sizeOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return startSize + (endSize - startSize) * t;
}

glm::vec4 ParticleSystem::colorOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return startColor + (endColor - startColor) * t;
}

void ParticleSystem::makeRoom() {
    particles_.reserve(static_cast<std::size_t>(std::max(0, maxParticles)));
}

void ParticleSystem::onLoad() {
    makeRoom();
}

// A system added during play had no load.
void ParticleSystem::onCreate() {
    makeRoom();
}

void ParticleSystem::onEnable() {
    if (playOnAwake)
        play();
}

void ParticleSystem::onDisable() {
    emitting_ = false;
    particles_.clear();
}

void ParticleSystem::onUpdate() {
    simulate(engine().time().deltaTime());
}

} // namespace platform
