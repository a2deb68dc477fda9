/*
 * Edits a string from the frame's keyboard input while focused. onUpdate() passes each edit to
 * type(), the erase helper or the submit event, and show() copies the result to the label after a
 * change of text or focus. focus() and blur() keep the engine's text input request in step with
 * focused_.
 */
#include "platform/widgets/TextField.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Utf8.h"

namespace platform {

namespace {
constexpr char kCaret[] = "|";

// Whole code points of `utf8` that fit in `room`; bytes that do not decode count one each.
std::size_t bytesFitting(const std::string& utf8, std::size_t room) {
    // Each round takes one byte and the continuation bytes (10xxxxxx) after it, so no character is
    // split: "aéb" with room 2 gives 3 bytes.
    std::size_t i = 0;
    for (std::size_t points = 0; i < utf8.size() && points < room; ++points) {
        ++i;
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

std::size_t codePoints(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char b : utf8)
        n += (b & 0xC0) != 0x80;
    return n;
}
} // namespace

void TextField::setText(const std::string& value) {
    text_.clear();
    type(value);
}

void TextField::focus() {
    if (focused_)
        return;
    // Set before show(), which reads it to decide on the caret.
    focused_ = true;
    engine().input().setTextInputWanted(true);
    show();
}

void TextField::blur() {
    if (!focused_)
        return;
    focused_ = false;
    engine().input().setTextInputWanted(false);
    show();
}

SubscriptionId TextField::addSubmitListener(std::function<void(const std::string&)> listener) {
    return submitted_.subscribe(std::move(listener));
}

void TextField::touchEnded(glm::vec2, bool overSelf) {
    if (overSelf && canInteract())
        focus();
}

void TextField::onUpdate() {
    if (!focused_)
        return;
    // A copy: a submit listener may close the field's whole panel.
    const std::vector<TextEdit> edits = engine().input().textEdits();
    for (const TextEdit& e : edits) {
        switch (e.kind) {
        case TextEdit::Kind::Text:
            type(e.text);
            break;
        case TextEdit::Kind::Backspace:
            eraseLastCodePoint(text_);
            show();
            break;
        case TextEdit::Kind::Enter:
            submitted_.fire(text_);
            break;
        }
        // A submit listener may have blurred the field; the rest of the frame's edits are then
        // dropped.
        if (!focused_)
            return;
    }
}

void TextField::type(const std::string& utf8) {
    std::size_t take = utf8.size();
    if (characterLimit > 0) {
        const std::size_t have = codePoints(text_);
        const auto limit = static_cast<std::size_t>(characterLimit);
        // The test guards the unsigned subtraction when characterLimit was lowered below the
        // present length. With limit 5 and 3 code points held, "abcd" adds "ab".
        take = have >= limit ? 0 : bytesFitting(utf8, limit - have);
    }
    text_.append(utf8, 0, take);
    show();
}

void TextField::show() {
    if (label)
        label->setText(focused_ ? text_ + kCaret : text_);
}

void TextField::onDisable() {
    blur();
    Interactive::onDisable();
}

void TextField::onDestroy() {
    // Does nothing if onDisable() has already blurred the field.
    blur();
}

} // namespace platform
