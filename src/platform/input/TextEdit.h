#pragma once

#include <string>

namespace platform {

// One edit a keyboard (hardware or on-screen) made between two frames: typed UTF-8 text, or
// one of the keys a text field acts on.
struct TextEdit {
    enum class Kind { Text, Backspace, Enter };
    Kind kind = Kind::Text;
    // The typed text; empty for the keys.
    std::string text;
};

} // namespace platform
