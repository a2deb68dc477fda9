/*
 * Loads named shader floats from scene data into a Material and finds the live effect on a
 * camera's object.
 */
#include "platform/render/PostEffect.h"

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

// Float parameters by name: {"_Saturation": 0.5}.
template <> struct FieldCodec<Material> {
    static void read(const Json& j, Material& out, LoadContext& ctx, const std::string& w) {
        if (!j.is_object())
            detail::wrongType(j, ctx, w, "an object of named numbers");
        for (auto it = j.begin(); it != j.end(); ++it) {
            float value = 0.0f;
            // The key is added to the path, so a problem can be traced to the single parameter.
            FieldCodec<float>::read(it.value(), value, ctx, w + "/" + it.key());
            out.setFloat(it.key(), value);
        }
    }
};

void PostEffect::describe(FieldTable<PostEffect>& t) {
    // Scene data calls this field "floats", while the member is material.
    t.field("floats", &PostEffect::material);
}

PostEffect* PostEffect::on(const Camera& camera) {
    // The predicate passes over disabled effects, so a live one behind them is still found.
    return camera.object().findComponent<PostEffect>(
        [](const PostEffect& effect) { return effect.isActiveAndEnabled(); });
}

} // namespace platform
