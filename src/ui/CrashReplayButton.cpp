#include "ui/CrashReplayButton.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Services.h"

void CrashReplayButton::describe(platform::FieldTable<CrashReplayButton>& t) {
    t.method("ShowCrashReplay", &CrashReplayButton::ShowCrashReplay);
}

void CrashReplayButton::onCreate() {
    if (!engine().services().crashReplay())
        object().setActive(false);
}

void CrashReplayButton::ShowCrashReplay() {
    if (const auto& show = engine().services().crashReplay())
        show();
}
