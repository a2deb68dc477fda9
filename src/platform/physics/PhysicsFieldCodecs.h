#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/scene/FieldCodec.h"

namespace platform {

// Physics quantities read from data that would break the simulation when out of range: masses
// must be above 0, sizes, radii and drags at least 0. Used through FieldTable::property so that a
// bad value is a load error naming the file and key.
struct PositiveFloat {
    float value = 0.0f;
};
struct NonNegativeFloat {
    float value = 0.0f;
};
struct NonNegativeVec3 {
    glm::vec3 value{0.0f};
};

template <> struct FieldCodec<PositiveFloat> {
    static void read(const Json& j, PositiveFloat& out, LoadContext& ctx, const std::string& w) {
        FieldCodec<float>::read(j, out.value, ctx, w);
        if (!(out.value > 0.0f))
            ctx.fail(w, "must be above 0, found " + j.dump());
    }
};

template <> struct FieldCodec<NonNegativeFloat> {
    static void read(const Json& j, NonNegativeFloat& out, LoadContext& ctx, const std::string& w) {
        FieldCodec<float>::read(j, out.value, ctx, w);
        if (!(out.value >= 0.0f))
            ctx.fail(w, "must not be negative, found " + j.dump());
    }
};

template <> struct FieldCodec<NonNegativeVec3> {
    static void read(const Json& j, NonNegativeVec3& out, LoadContext& ctx, const std::string& w) {
        FieldCodec<glm::vec3>::read(j, out.value, ctx, w);
        for (int i = 0; i < 3; ++i)
            if (!(out.value[i] >= 0.0f))
                ctx.fail(w + "/" + std::to_string(i), "must not be negative, found " + j[i].dump());
    }
};

} // namespace platform
