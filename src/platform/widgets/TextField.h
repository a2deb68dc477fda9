#pragma once

#include <functional>
#include <string>

#include "platform/core/Event.h"
#include "platform/widgets/Interactive.h"

namespace platform {

class Text;

// A one-line text entry. A tap on it (or focus()) gives it the keyboard: while focused it asks
// the engine's Input for text input and, each frame, takes the frame's typed text and
// Backspace, in order; Enter submits. It shows its text, with a caret while focused, on its
// label. Sits on an object with an Image, the field's box.
class TextField : public Interactive {
public:
    // Where the text shows; may be null.
    Text* label = nullptr;
    // Code points at most; typing past it is dropped. 0: no limit.
    int characterLimit = 0;

    const std::string& text() const { return text_; }
    // Cut at characterLimit, as typing would be.
    void setText(const std::string& value);

    bool focused() const { return focused_; }
    void focus();
    // Gives the keyboard back; also when the field is disabled or goes.
    void blur();

    // Runs when Enter is pressed while focused, with the text.
    SubscriptionId addSubmitListener(std::function<void(const std::string&)> listener);

    void onUpdate() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    void touchEnded(glm::vec2 point, bool overSelf) override;

private:
    void type(const std::string& utf8);
    void show();

    std::string text_;
    bool focused_ = false;
    Event<const std::string&> submitted_;
};

} // namespace platform
