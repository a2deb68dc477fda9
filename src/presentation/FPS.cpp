#include "presentation/FPS.h"

#include <charconv>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/scene/FieldCodec.h"
#include "platform/widgets/Text.h"

void FPS::describe(platform::FieldTable<FPS>&) {}

void FPS::onStart() {
    text = object().getComponent<platform::Text>();
}

void FPS::onUpdate() {
    deltaTime += (engine().time().unscaledDeltaTime() - deltaTime) * 0.1f;
    // No rate to show until some real time has passed.
    if (!text || !(deltaTime > 0.0f))
        return;
    char rate[32];
    const auto end =
        std::to_chars(rate, rate + sizeof rate, 1.0f / deltaTime, std::chars_format::fixed, 2);
    // Written in place, so a steady label allocates nothing.
    text->text.assign(kPrefix).append(rate, end.ptr);
}
