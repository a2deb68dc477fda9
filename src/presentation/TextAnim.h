#pragma once

#include <cstddef>
#include <string>

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class TextMesh;
}

// Reveals the text of the 3D text mesh on its object one character at a time, after a start
// delay, in game time. The reveal runs once in the object's life; re-enabling does not restart it.
class TextAnim : public platform::Behaviour {
public:
    // Seconds between two revealed characters.
    float timePerCharacter = 0.0f;
    // Seconds before the first character; counts down.
    float startAfter = 0.0f;
    platform::TextMesh* tm = nullptr;
    // The full text to reveal, taken from the text mesh at creation.
    std::string textBuffer;
    // Countdown to the next character.
    float timeFlag = 0.0f;
    // Characters (UTF-8 code points) revealed so far.
    int textLength = 0;

    static void describe(platform::FieldTable<TextAnim>& t);

    void onCreate() override;
    void onUpdate() override;

private:
    // Bytes of textBuffer revealed so far: a character may take several.
    std::size_t revealed_ = 0;
};
