/*
 * Shows the crash replay on request, or takes its button out of the row when the engine has no
 * replay service. In that case onCreate stretches the neighbouring button over the free space
 * before hiding this object.
 */
#include "ui/CrashReplayButton.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/scene/FieldCodec.h"
#include "platform/widgets/RectTransform.h"

void CrashReplayButton::describe(platform::FieldTable<CrashReplayButton>& t) {
    t.field("rowPartner", &CrashReplayButton::rowPartner);
    t.method("ShowCrashReplay", &CrashReplayButton::ShowCrashReplay);
}

void CrashReplayButton::onCreate() {
    if (engine().services().crashReplay())
        return;
    if (auto* own = object().getComponent<platform::RectTransform>(); own && rowPartner) {
        // Both stand on the same anchor: the partner spans from its own outer edge to ours.
        const float left = std::min(rowPartner->anchoredPosition.x - rowPartner->sizeDelta.x / 2,
                                    own->anchoredPosition.x - own->sizeDelta.x / 2);
        const float right = std::max(rowPartner->anchoredPosition.x + rowPartner->sizeDelta.x / 2,
                                     own->anchoredPosition.x + own->sizeDelta.x / 2);
        // Both edges are computed before the partner changes. Partners at -100 and 100, each 180
        // wide, span -190 to 190, giving centre 0 and width 380.
        rowPartner->anchoredPosition.x = (left + right) / 2;
        rowPartner->sizeDelta.x = right - left;
    }
    object().setActive(false);
}

void CrashReplayButton::ShowCrashReplay() {
    // Does nothing when no replay handler is set.
    if (const auto& show = engine().services().crashReplay())
        show();
}
