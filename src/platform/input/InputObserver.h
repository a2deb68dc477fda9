#pragma once

#include <string_view>

#include <glm/vec2.hpp>

#include "platform/input/TextEdit.h"

namespace platform {

// Sees every report an Input receives, as it receives it, and the start of each frame: all a
// recorder needs to give a later run the same input.
class InputObserver {
public:
    virtual ~InputObserver() = default;
    virtual void fingerPressed(int fingerId, glm::vec2 position) = 0;
    virtual void fingerMoved(int fingerId, glm::vec2 position) = 0;
    virtual void fingerReleased(int fingerId, glm::vec2 position) = 0;
    virtual void fingerCancelled(int fingerId) = 0;
    virtual void backPressed() = 0;
    virtual void textTyped(std::string_view utf8) = 0;
    // Backspace or Enter.
    virtual void textKeyPressed(TextEdit::Kind key) = 0;
    // At the start of each frame, before the reports are moved into it; the engine's time is
    // already the frame's.
    virtual void frameBegan() = 0;
};

} // namespace platform
