#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace tapstop {

// Scripted touches: each line "T X Y" is a tap at pixel (X, Y) (origin bottom left) in the
// first frame whose real time is at least T seconds; the touch ends in the next frame. Blank
// lines and lines starting with '#' are skipped.
struct ScriptedTap {
    double time;
    glm::vec2 position;
};

// The largest tap script read: tens of thousands of taps, far more than a run can use.
inline constexpr std::size_t kMaxTapScriptBytes = 1u << 20;

// Raises platform::Error naming the file (and line) for a malformed line, an unreadable file,
// one that is not a regular file, or one larger than kMaxTapScriptBytes.
std::vector<ScriptedTap> readTapScript(const std::string& path);
std::vector<ScriptedTap> parseTapScript(const std::string& text, const std::string& name);

} // namespace tapstop
