#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/scene/FieldTable.h"

namespace platform {

class Camera;

// A full-screen pass applied after the camera has drawn the world, before the interface.
// Parameters the renderer reads: "_Saturation" (1 leaves the picture as it is, 0 makes it grey,
// values between mix toward grey). In data: {"type": "PostEffect", "floats": {"_Saturation": 1}}.
class PostEffect : public Component {
public:
    static constexpr const char* kSaturation = "_Saturation";

    Material material;

    static void describe(FieldTable<PostEffect>& t);
    // The live effect on the camera's object, or nullptr.
    static PostEffect* on(const Camera& camera);

    void setFloat(const std::string& name, float value) { material.setFloat(name, value); }
    float getFloat(const std::string& name, float fallback = 0.0f) const {
        return material.getFloat(name, fallback);
    }
    // The saturation to draw with: the parameter when set, else 1.
    float saturation() const { return material.getFloat(kSaturation, 1.0f); }
};

} // namespace platform
