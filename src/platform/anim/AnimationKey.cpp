/*
 * Turns one JSON array into a key, checking its shape and then each element's type before reading
 * numbers.
 */
#include "platform/anim/AnimationKey.h"

#include "platform/scene/FieldCodec.h"

namespace platform {

void FieldCodec<AnimationKey>::read(const Json& j, AnimationKey& out, LoadContext& ctx,
                                    const std::string& w) {
    if (!j.is_array() || (j.size() != 2 && j.size() != 4))
        ctx.fail(w, std::string("expected a key [time, value] or [time, x, y, z], found ") +
                        detail::typeWord(j) +
                        (j.is_array() ? " of " + std::to_string(j.size()) : ""));
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!j[i].is_number())
            detail::wrongType(j[i], ctx, w + "/" + std::to_string(i), "a number");
    out.time = j[0].get<float>();
    // [0.5, 2] gives time 0.5 and value (2, 2, 2); [0.5, 1, 2, 3] gives (1, 2, 3).
    if (j.size() == 2)
        out.value = glm::vec3(j[1].get<float>());
    else
        out.value = {j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
}

} // namespace platform
