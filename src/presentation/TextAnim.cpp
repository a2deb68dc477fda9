/*
 * Types out a text by moving it from the mesh into a buffer at creation and appending it back
 * piece by piece. Each update does one thing: run down the start delay, run down the wait for the
 * next character, or reveal one.
 */
#include "presentation/TextAnim.h"

#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/scene/FieldCodec.h"
#include "platform/widgets/TextMesh.h"

namespace {
// Length in bytes of the UTF-8 character that starts at `at`; a stray byte counts as one.
std::size_t characterLength(const std::string& text, std::size_t at) {
    std::size_t n = 1;
    // Continuation bytes have the form 10xxxxxx. For "é", stored as C3 A9, the second byte matches
    // and the length becomes 2.
    while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}
} // namespace

void TextAnim::describe(platform::FieldTable<TextAnim>& t) {
    t.field("timePerCharacter", &TextAnim::timePerCharacter)
        .field("startAfter", &TextAnim::startAfter);
}

void TextAnim::onCreate() {
    tm = object().getComponent<platform::TextMesh>();
    if (!tm)
        throw platform::Error("TextAnim on '" + object().name() + "' needs a TextMesh beside it");
    textBuffer = tm->text;
    tm->text.clear();
    // The reveal appends into room made once.
    tm->text.reserve(textBuffer.size());
    timeFlag = timePerCharacter;
}

void TextAnim::onUpdate() {
    const float dt = engine().time().deltaTime();
    if (startAfter > 0.0f) {
        startAfter -= dt;
        return;
    }
    if (!tm || revealed_ >= textBuffer.size())
        return;
    // At most one character appears per frame. With timePerCharacter 0, one frame takes the
    // countdown below zero and the next reveals, so characters come every second frame.
    if (timeFlag < 0.0f) {
        const std::size_t n = characterLength(textBuffer, revealed_);
        tm->text.append(textBuffer, revealed_, n);
        revealed_ += n;
        timeFlag = timePerCharacter;
        ++textLength;
    } else {
        timeFlag -= dt;
    }
}
