#pragma once

#include <string>

#include "platform/scene/FieldCodec.h"

namespace platform {

// How a collider's surface responds to contacts. Two touching colliders use the average of their
// frictions and of their bouncinesses. A named material is shared: every collider that names it
// uses the world's one copy (PhysicsWorld::material), so changing it at run time changes them all;
// the first collider to name it gives its starting values.
struct PhysicsMaterial {
    std::string name;        // empty: this collider's own material
    float bounciness = 0.0f; // 0 (no bounce) to 1 (keeps its speed)
    float friction = 0.6f;   // 0 (ice) and up
};

// In data: {"name": "Car", "bounciness": 0.1, "friction": 0.4} (each key optional), or just the
// name of a shared material as a string.
template <> struct FieldCodec<PhysicsMaterial> {
    static void read(const Json& j, PhysicsMaterial& out, LoadContext& ctx, const std::string& w) {
        if (j.is_string()) {
            out.name = j.get<std::string>();
            if (out.name.empty())
                ctx.fail(w, "a material name must not be empty");
            return;
        }
        if (!j.is_object())
            detail::wrongType(j, ctx, w,
                              "a material name or an object with bounciness and friction");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string key = w + "/" + it.key();
            if (it.key() == "name") {
                FieldCodec<std::string>::read(it.value(), out.name, ctx, key);
            } else if (it.key() == "bounciness") {
                FieldCodec<float>::read(it.value(), out.bounciness, ctx, key);
                if (!(out.bounciness >= 0.0f && out.bounciness <= 1.0f))
                    ctx.fail(key, "must lie in 0 to 1, found " + it.value().dump());
            } else if (it.key() == "friction") {
                FieldCodec<float>::read(it.value(), out.friction, ctx, key);
                if (!(out.friction >= 0.0f))
                    ctx.fail(key, "must not be negative, found " + it.value().dump());
            } else {
                ctx.fail(key, "unknown field \"" + it.key() + "\"");
            }
        }
    }
};

} // namespace platform
