/*
 * Gives a component its transform, scene, engine and routines by way of the object it is attached
 * to, and turns a change of its enabled flag into the engine's enable or disable call.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace platform {

Component::~Component() = default;

Transform& Component::transform() const {
    return object().transform();
}
Scene& Component::scene() const {
    return object().scene();
}
Engine& Component::engine() const {
    return object().engine();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // Without an owner or a live scene only the flag changes.
    if (!object_ || !object_->scene().live())
        return;
    Engine& e = engine();
    // live_ keeps the hooks paired: onDisable follows only an earlier enable.
    if (enabled && object_->activeInHierarchy() && created_ && !live_)
        e.callEnable(*this);
    else if (!enabled && live_)
        e.callDisable(*this);
}

RoutineId Component::startRoutine(Routine routine) {
    return engine().startRoutine(*this, std::move(routine));
}
void Component::stopRoutine(RoutineId id) {
    engine().stopRoutine(id);
}
void Component::stopAllRoutines() {
    engine().stopRoutines(*this);
}

} // namespace platform
