/*
 * Finds the PostProcess once, at creation, and then overwrites its saturation on every update, so
 * a value other code sets there does not last.
 */
#include "presentation/NewBehaviourScript.h"

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/scene/FieldCodec.h"
#include "presentation/PostProcess.h"

void NewBehaviourScript::describe(platform::FieldTable<NewBehaviourScript>& t) {
    t.field("seturation", &NewBehaviourScript::seturation);
}

void NewBehaviourScript::onCreate() {
    const platform::Camera* camera = platform::Camera::main(scene());
    _posprocess = camera ? camera->object().getComponent<PostProcess>() : nullptr;
}

void NewBehaviourScript::onUpdate() {
    // Null when there was no main camera or it had no PostProcess.
    if (_posprocess)
        _posprocess->saturation = seturation;
}
