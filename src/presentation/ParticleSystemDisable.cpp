/*
 * Polls a particle effect every frame and gives the object back once nothing in the effect is
 * alive.
 */
#include "presentation/ParticleSystemDisable.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/FieldCodec.h"

namespace {
// Whether any live system on the object or below it still emits or has particles.
bool anyAlive(const platform::Object& object) {
    // An inactive object rules out its whole branch, since its children are inactive in the
    // hierarchy too and cannot hold the effect back.
    if (!object.activeInHierarchy())
        return false;
    for (const auto& c : object.components())
        if (const auto* system = dynamic_cast<const platform::ParticleSystem*>(c.get()))
            if (system->isActiveAndEnabled() && system->isAlive())
                return true;
    for (const platform::Transform* child : object.transform().children())
        if (anyAlive(child->object()))
            return true;
    return false;
}
} // namespace

void ParticleSystemDisable::describe(platform::FieldTable<ParticleSystemDisable>& t) {
    t.field("Particles", &ParticleSystemDisable::Particles);
}

void ParticleSystemDisable::onCreate() {
    if (!Particles)
        Particles = object().getComponentInChildren<platform::ParticleSystem>();
}

void ParticleSystemDisable::onEnable() {
    // Without a system onUpdate never returns the object, so the gap is reported here.
    if (!Particles)
        platform::Log::error("ParticleSystemDisable " + object().name() +
                             " could not find any particle systems!");
}

void ParticleSystemDisable::onUpdate() {
    // The search starts at the object that carries Particles, which may differ from this one when
    // the data names the system.
    if (Particles && !anyAlive(Particles->object()))
        returnToPool();
}
