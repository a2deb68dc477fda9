/*
 * Picks the scene's main light by scanning its components in order, and takes the light's
 * direction from the object's transform.
 */
#include "platform/render/Light.h"

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

void Light::describe(FieldTable<Light>& t) {
    t.field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambientColor", &Light::ambientColor);
}

Light* Light::main(Scene& scene) {
    // The cast gives null for other component types, and an inactive light is passed over for the
    // next.
    for (Component* c : scene.componentOrder())
        if (auto* light = dynamic_cast<Light*>(c); light && light->isActiveAndEnabled())
            return light;
    return nullptr;
}

glm::vec3 Light::direction() const {
    return glm::normalize(transform().forward());
}

} // namespace platform
