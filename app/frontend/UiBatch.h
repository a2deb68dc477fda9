#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "frontend/ShaderProgram.h"
#include "frontend/StreamBuffer.h"
#include "frontend/TextLayout.h"
#include "platform/widgets/Rect.h"

namespace tapstop::frontend {

class ProgramCache;

class TextRenderer;

// Interface quads in window pixels (origin bottom left), drawn in the order given: rectangles
// with rounded corners and outlines from a signed distance in the fragment shader, and glyphs
// from the atlas. Changing the clip draws what came before.
class UiBatch {
public:
    explicit UiBatch(TextRenderer& text, ProgramCache* cache = nullptr);

    void begin(int width, int height);
    void rect(const platform::Rect& px, const glm::vec4& color, float radius = 0.0f,
              float outlineWidth = 0.0f, const glm::vec4& outlineColor = glm::vec4(0.0f));
    // A texture stretched over the rectangle (rows from the bottom), tinted, corners rounded.
    void picture(const platform::Rect& px, GLuint texture, const glm::vec4& tint, float radius);
    void text(const TextBlock& block, const glm::vec4& color);
    // Limits drawing to a pixel rectangle, or lifts the limit.
    void setClip(std::optional<platform::Rect> px);
    // Whether any of a pixel rectangle would be seen: inside the target and the clip.
    bool shows(const platform::Rect& px) const;
    void end();

private:
    void flush();

    TextRenderer& text_;
    ShaderProgram program_;
    StreamBuffer buffer_;
    std::vector<float> vertices_;
    std::optional<platform::Rect> clip_;
    GLuint picture_ = 0; // the texture the pictures of the pending quads sample
    int width_ = 0;
    int height_ = 0;
};

} // namespace tapstop::frontend
