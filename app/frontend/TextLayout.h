#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "frontend/FontAtlas.h"
#include "platform/widgets/TextAlignment.h"

namespace tapstop::frontend {

// One glyph to draw: a rectangle in pixels (y up) and its atlas coordinates (t0 at the top).
struct TextQuad {
    glm::vec2 min;
    glm::vec2 max;
    glm::vec2 uvTopLeft;
    glm::vec2 uvBottomRight;
};

// Calls emit(x, y, u, v) for the six vertices of a glyph's two triangles, in draw order.
template <typename Emit> void forEachGlyphVertex(const TextQuad& q, Emit&& emit) {
    emit(q.min.x, q.min.y, q.uvTopLeft.x, q.uvBottomRight.y);
    emit(q.max.x, q.min.y, q.uvBottomRight.x, q.uvBottomRight.y);
    emit(q.max.x, q.max.y, q.uvBottomRight.x, q.uvTopLeft.y);
    emit(q.min.x, q.min.y, q.uvTopLeft.x, q.uvBottomRight.y);
    emit(q.max.x, q.max.y, q.uvBottomRight.x, q.uvTopLeft.y);
    emit(q.min.x, q.max.y, q.uvTopLeft.x, q.uvTopLeft.y);
}

struct TextBlock {
    std::vector<TextQuad> quads;
    std::vector<float> lineWidths;
    float lineHeight = 0.0f;
    float height = 0.0f;
};

struct TextStyle {
    float pixelSize = 32.0f; // pixels per em
    bool bold = false;
    platform::TextAlignment alignment = platform::TextAlignment::UpperLeft;
    // Break lines at spaces (or inside a word too long for a line) to fit the box width.
    bool wrap = true;
};

// Lays UTF-8 text out in a box (pixels, origin bottom left, y up): explicit line breaks, word
// wrapping, and the nine alignments. A box of zero size aligns the text about its corner, as
// text in the world needs.
TextBlock layoutText(FontAtlas& atlas, const std::string& text, const TextStyle& style,
                     glm::vec2 boxMin, glm::vec2 boxSize);

// The same into storage it keeps from one text to the next, for the labels drawn every frame.
class TextLayouter {
public:
    // Valid until the next call.
    const TextBlock& layout(FontAtlas& atlas, const std::string& text, const TextStyle& style,
                            glm::vec2 boxMin, glm::vec2 boxSize);

private:
    // A laid-out line: a run of chars_.
    struct Line {
        std::size_t begin;
        std::size_t end;
        float width;
    };
    void wrapParagraph(const FontAtlas::Face& face, float k, float maxWidth, bool wrap);

    std::vector<char32_t> decoded_;
    std::vector<char32_t> paragraph_;
    std::vector<char32_t> chars_;
    std::vector<Line> lines_;
    TextBlock block_;
};

} // namespace tapstop::frontend
