#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Component.h"

namespace platform {

class Canvas;

// Base of the widgets a touch can press: buttons, sliders, drop-downs, scroll bars and scroll
// views. Its canvas hands it one touch at a time, from the touch that began on it to the end
// of that touch; positions are in canvas reference units.
class Interactive : public Component {
public:
    // True from the touch that began on it until that touch ends or is cancelled.
    bool pressed() const { return pressCanvas_ != nullptr; }
    // Whether a touch may press it now: live, its own interactable flag, and every CanvasGroup
    // above it interactable.
    bool canInteract() const;

    // Drops a press in progress. Derived types that override it must call it.
    void onDisable() override;

protected:
    virtual bool interactableSelf() const { return true; }
    virtual void touchBegan(glm::vec2) {}
    virtual void touchMoved(glm::vec2) {}
    // overSelf: the touch ended over this widget (nothing else on top of it).
    virtual void touchEnded(glm::vec2, bool /*overSelf*/) {}
    virtual void touchCancelled() {}

private:
    friend class Canvas;
    Canvas* pressCanvas_ = nullptr;
    int pressFinger_ = -1;
};

} // namespace platform
