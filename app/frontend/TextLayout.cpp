#include "frontend/TextLayout.h"

#include <cmath>

namespace tapstop::frontend {

namespace {
using platform::TextAlignment;

struct Line {
    std::vector<char32_t> chars;
    float width = 0.0f;
};

float advanceOf(const FontAtlas::Face& face, const std::vector<char32_t>& s, std::size_t from,
                std::size_t to, float k) {
    float w = 0.0f;
    for (std::size_t i = from; i < to; ++i) {
        w += face.glyph(s[i]).advance * k;
        if (i + 1 < to)
            w += face.kerning(s[i], s[i + 1]) * k;
    }
    return w;
}

// Greedy wrapping at spaces; a word wider than the line is cut where it stops fitting.
void wrapParagraph(const FontAtlas::Face& face, const std::vector<char32_t>& p, float k,
                   float maxWidth, bool wrap, std::vector<Line>& out) {
    const float whole = advanceOf(face, p, 0, p.size(), k);
    if (!wrap || maxWidth <= 0.0f || whole <= maxWidth + 0.5f) {
        out.push_back({p, whole});
        return;
    }
    std::size_t start = 0;
    while (start < p.size()) {
        while (start > 0 && start < p.size() && p[start] == U' ')
            ++start;
        if (start >= p.size())
            break;
        std::size_t end = start;
        std::size_t lastSpace = start;
        float width = 0.0f;
        while (end < p.size()) {
            const float next = width + face.glyph(p[end]).advance * k +
                               (end > start ? face.kerning(p[end - 1], p[end]) * k : 0.0f);
            if (next > maxWidth + 0.5f && end > start)
                break;
            if (p[end] == U' ')
                lastSpace = end;
            width = next;
            ++end;
        }
        if (end < p.size() && p[end] != U' ' && lastSpace > start)
            end = lastSpace;
        std::vector<char32_t> chars(p.begin() + static_cast<std::ptrdiff_t>(start),
                                    p.begin() + static_cast<std::ptrdiff_t>(end));
        while (!chars.empty() && chars.back() == U' ')
            chars.pop_back();
        const float w = advanceOf(face, chars, 0, chars.size(), k);
        out.push_back({std::move(chars), w});
        start = end;
    }
}

int column(TextAlignment a) {
    switch (a) {
    case TextAlignment::UpperLeft:
    case TextAlignment::MiddleLeft:
    case TextAlignment::LowerLeft:
        return 0;
    case TextAlignment::UpperCenter:
    case TextAlignment::MiddleCenter:
    case TextAlignment::LowerCenter:
        return 1;
    default:
        return 2;
    }
}

int row(TextAlignment a) {
    switch (a) {
    case TextAlignment::UpperLeft:
    case TextAlignment::UpperCenter:
    case TextAlignment::UpperRight:
        return 0;
    case TextAlignment::MiddleLeft:
    case TextAlignment::MiddleCenter:
    case TextAlignment::MiddleRight:
        return 1;
    default:
        return 2;
    }
}
} // namespace

TextBlock layoutText(FontAtlas& atlas, const std::string& text, const TextStyle& style,
                     glm::vec2 boxMin, glm::vec2 boxSize) {
    TextBlock block;
    if (style.pixelSize <= 0.0f)
        return block;
    const FontAtlas::Face& face = atlas.face(style.bold, style.pixelSize);
    const float k = style.pixelSize / face.bakedSize;
    const std::vector<char32_t> chars = FontAtlas::decodeUtf8(text);

    std::vector<Line> lines;
    std::vector<char32_t> paragraph;
    for (std::size_t i = 0; i <= chars.size(); ++i) {
        if (i == chars.size() || chars[i] == U'\n') {
            wrapParagraph(face, paragraph, k, boxSize.x, style.wrap, lines);
            paragraph.clear();
        } else if (chars[i] != U'\r') {
            paragraph.push_back(chars[i] == U'\t' ? U' ' : chars[i]);
        }
    }

    const float ascent = face.ascent * k;
    const float descent = face.descent * k;
    block.lineHeight = (face.ascent + face.descent + face.lineGap) * k;
    block.height = block.lineHeight * static_cast<float>(lines.size() - 1) + ascent + descent;
    float top = boxMin.y + boxSize.y;
    if (row(style.alignment) == 1)
        top = boxMin.y + boxSize.y * 0.5f + block.height * 0.5f;
    else if (row(style.alignment) == 2)
        top = boxMin.y + block.height;

    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        block.lineWidths.push_back(line.width);
        // Whole-pixel baselines keep the glyphs' horizontal strokes sharp.
        const float baseline = std::round(top - ascent - block.lineHeight * static_cast<float>(li));
        float pen = boxMin.x;
        if (column(style.alignment) == 1)
            pen = boxMin.x + (boxSize.x - line.width) * 0.5f;
        else if (column(style.alignment) == 2)
            pen = boxMin.x + boxSize.x - line.width;
        for (std::size_t i = 0; i < line.chars.size(); ++i) {
            const FontAtlas::Glyph& g = face.glyph(line.chars[i]);
            if (g.x1 > g.x0 && g.y1 > g.y0)
                block.quads.push_back({{pen + g.x0 * k, baseline - g.y1 * k},
                                       {pen + g.x1 * k, baseline - g.y0 * k},
                                       {g.s0, g.t0},
                                       {g.s1, g.t1}});
            pen += g.advance * k;
            if (i + 1 < line.chars.size())
                pen += face.kerning(line.chars[i], line.chars[i + 1]) * k;
        }
    }
    return block;
}

} // namespace tapstop::frontend
