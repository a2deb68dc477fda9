/*
 * Mirrors the parent vehicle's Stop status in the colours of its lamp renderers and the visibility
 * of its glow renderers. Creation gathers the renderers and saves their dark colours; after that
 * every change goes through show, which also records the state that onUpdate compares with.
 */
#include "vehicles/BrakeLights.h"

#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/FieldCodec.h"
#include "vehicles/Engine.h"

void BrakeLights::describe(platform::FieldTable<BrakeLights>& t) {
    t.field("litColor", &BrakeLights::litColor)
        .field("litEmissive", &BrakeLights::litEmissive)
        .field("glow", &BrakeLights::glow);
}

namespace {
// The game's vehicles have two lamps and one glow; more only cost an allocation.
constexpr std::size_t kLampRoom = 4;
} // namespace

BrakeLights::BrakeLights() {
    lamps_.reserve(kLampRoom);
    glow_.reserve(kLampRoom);
    found_.reserve(kLampRoom);
}

void BrakeLights::onCreate() {
    platform::Object* parent = object().parent();
    if (!parent)
        throw platform::Error("Parent object not found");
    engine = parent->getComponent<Vehicle::Engine>();
    if (glow)
        glow->collectInChildren<platform::MeshRenderer>(glow_, true);
    // Only a direct child is compared with glow, so glow has to be one to stay out of the lamps.
    for (platform::Transform* child : transform().children())
        if (&child->object() != glow)
            child->object().collectInChildren<platform::MeshRenderer>(found_, true);
    // The template's colours must be saved before anything is lit, because show overwrites them in
    // the renderer and restores them from this copy.
    for (platform::MeshRenderer* r : found_)
        lamps_.push_back({r, r->color, r->emissive});
    show(false);
}

void BrakeLights::onEnable() {
    // A copy handed out again starts a new trip, running.
    show(false);
}

void BrakeLights::onUpdate() {
    const bool stopped = engine && engine->status == VehicleStatus::Stop;
    // Renderers are written only when the state changes. Without a vehicle, stopped is false and
    // the lamps stay dark.
    if (stopped != lit_)
        show(stopped);
}

void BrakeLights::show(bool lit) {
    lit_ = lit;
    for (const Lamp& lamp : lamps_) {
        lamp.renderer->color = lit ? litColor : lamp.darkColor;
        lamp.renderer->emissive = lit ? litEmissive : lamp.darkEmissive;
    }
    for (platform::MeshRenderer* r : glow_)
        r->visible = lit;
}
