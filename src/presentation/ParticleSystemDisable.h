#pragma once

#include "platform/pool/PoolMember.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class ParticleSystem;
}

// A pooled effect that returns itself to its pool once its particle system, the systems on the
// objects below it included, has finished.
class ParticleSystemDisable : public platform::PoolMember {
public:
    // From the data, else the first system on the object or its active children at creation.
    platform::ParticleSystem* Particles = nullptr;

    static void describe(platform::FieldTable<ParticleSystemDisable>& t);

    void onCreate() override;
    // Reports a missing system, each time the effect is handed out.
    void onEnable() override;
    void onUpdate() override;
};
