#include "presentation/PlayAnim.h"

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/scene/FieldCodec.h"

void PlayAnim::describe(platform::FieldTable<PlayAnim>& t) {
    t.field("startAfter", &PlayAnim::startAfter);
}

void PlayAnim::onStart() {
    const platform::Camera* camera = platform::Camera::main(scene());
    ani = camera ? camera->object().getComponent<platform::Animator>() : nullptr;
}

void PlayAnim::onUpdate() {
    if (startAfter > 0.0f) {
        startAfter -= engine().time().deltaTime();
    } else if (!trigger) {
        // Without an animator on the camera there is nothing to play; it is not retried.
        if (ani)
            ani->play(kState);
        trigger = true;
    }
}
