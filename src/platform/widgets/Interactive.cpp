/*
 * Decides whether a widget may be pressed, and ends its press through the canvas when it is
 * disabled.
 */
#include "platform/widgets/Interactive.h"

#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"

namespace platform {

bool Interactive::canInteract() const {
    return isActiveAndEnabled() && interactableSelf() && CanvasGroup::interactableAt(object());
}

void Interactive::onDisable() {
    if (pressCanvas_)
        pressCanvas_->cancelPress(*this);
}

} // namespace platform
