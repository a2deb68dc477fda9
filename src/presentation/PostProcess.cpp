/*
 * Looks for a full-screen pass once, at creation, and pushes the current saturation into it after
 * each render; without a pass it does nothing.
 */
#include "presentation/PostProcess.h"

#include "platform/core/Object.h"
#include "platform/render/PostEffect.h"
#include "platform/scene/FieldCodec.h"

void PostProcess::describe(platform::FieldTable<PostProcess>& t) {
    t.field("mat", &PostProcess::mat).field("saturation", &PostProcess::saturation);
}

void PostProcess::onCreate() {
    if (!mat)
        mat = object().getComponent<platform::PostEffect>();
}

void PostProcess::onPostRender() {
    if (mat)
        mat->setFloat(platform::PostEffect::kSaturation, saturation);
}
