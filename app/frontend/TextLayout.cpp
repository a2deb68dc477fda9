/*
 * Turns UTF-8 text into glyph quads and line metrics for a box whose y axis points up. layout()
 * decodes the text and splits it at newlines, and wrapParagraph() appends the resulting lines to
 * chars_ and lines_. A second walk aligns each line in the box and emits its quads. Measures come
 * from the baked face and are scaled by k. The block and the scratch vectors are reused, so the
 * returned reference holds one call's result only until the next.
 */
#include "frontend/TextLayout.h"

#include <cmath>

namespace tapstop::frontend {

namespace {
using platform::TextAlignment;

// Kerning counts only between characters inside the range: three characters add three advances and
// two kernings. The pen in layout() moves by the same rule, so widths and quads agree.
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

// 0 is left, 1 centre and 2 the rest, the right-hand alignments.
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

// 0 is the top, 1 the middle and 2 the rest, the lower alignments.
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

// Greedy wrapping at spaces; a word wider than the line is cut where it stops fitting.
void TextLayouter::wrapParagraph(const FontAtlas::Face& face, float k, float maxWidth, bool wrap) {
    const std::vector<char32_t>& p = paragraph_;
    // Lines keep indices into chars_ rather than pointers, since chars_ may move as later lines
    // are appended.
    auto addLine = [&](std::size_t from, std::size_t to, float width) {
        const std::size_t begin = chars_.size();
        chars_.insert(chars_.end(), p.begin() + static_cast<std::ptrdiff_t>(from),
                      p.begin() + static_cast<std::ptrdiff_t>(to));
        lines_.push_back({begin, chars_.size(), width});
    };
    const float whole = advanceOf(face, p, 0, p.size(), k);
    // The half pixel absorbs rounding, so a box sized to its own text does not wrap. An empty
    // paragraph has width 0 and ends here as one empty line, which keeps blank lines.
    if (!wrap || maxWidth <= 0.0f || whole <= maxWidth + 0.5f) {
        addLine(0, p.size(), whole);
        return;
    }
    std::size_t start = 0;
    while (start < p.size()) {
        // Spaces at a wrap point are dropped, but the start > 0 test keeps a paragraph's own
        // indent.
        while (start > 0 && start < p.size() && p[start] == U' ')
            ++start;
        if (start >= p.size())
            break;
        std::size_t end = start;
        // While lastSpace equals start, no place to break has been found.
        std::size_t lastSpace = start;
        float width = 0.0f;
        while (end < p.size()) {
            const float next = width + face.glyph(p[end]).advance * k +
                               (end > start ? face.kerning(p[end - 1], p[end]) * k : 0.0f);
            // The first character is taken even if it is too wide; otherwise the line would be
            // empty and the loop would never advance.
            if (next > maxWidth + 0.5f && end > start)
                break;
            if (p[end] == U' ')
                lastSpace = end;
            width = next;
            ++end;
        }
        // The line stopped inside a word, so go back to the last space. With room for four
        // characters, "ab cd" stops at d, falls back to the space at 2 and yields "ab", then "cd".
        // With no space to return to, the word is cut here.
        if (end < p.size() && p[end] != U' ' && lastSpace > start)
            end = lastSpace;
        // Trailing spaces would shift centred and right-aligned lines, so they are left out of the
        // line and its width.
        std::size_t stop = end;
        while (stop > start && p[stop - 1] == U' ')
            --stop;
        // Measured again, because the end may have moved back since width was summed.
        addLine(start, stop, advanceOf(face, p, start, stop, k));
        start = end;
    }
}

const TextBlock& TextLayouter::layout(FontAtlas& atlas, const std::string& text,
                                      const TextStyle& style, glm::vec2 boxMin, glm::vec2 boxSize) {
    TextBlock& block = block_;
    block.quads.clear();
    block.lineWidths.clear();
    block.lineHeight = 0.0f;
    block.height = 0.0f;
    if (style.pixelSize <= 0.0f)
        return block;
    const FontAtlas::Face& face = atlas.face(style.bold, style.pixelSize);
    // A size of 30 on a face baked at 60 gives k = 0.5.
    const float k = style.pixelSize / face.bakedSize;
    FontAtlas::decodeUtf8(text, decoded_);
    const std::vector<char32_t>& chars = decoded_;

    chars_.clear();
    lines_.clear();
    paragraph_.clear();
    // Runs one step past the end to flush the last paragraph. Even empty text thus gives one line,
    // so lines_.size() - 1 below cannot wrap around.
    for (std::size_t i = 0; i <= chars.size(); ++i) {
        if (i == chars.size() || chars[i] == U'\n') {
            wrapParagraph(face, k, boxSize.x, style.wrap);
            paragraph_.clear();
        } else if (chars[i] != U'\r') {
            paragraph_.push_back(chars[i] == U'\t' ? U' ' : chars[i]);
        }
    }

    const float ascent = face.ascent * k;
    const float descent = face.descent * k;
    block.lineHeight = (face.ascent + face.descent + face.lineGap) * k;
    // The last line adds no gap: three lines with a line height of 20, ascent 14 and descent 4 are
    // 58 high.
    block.height = block.lineHeight * static_cast<float>(lines_.size() - 1) + ascent + descent;
    // Text taller than the box runs out at the bottom when top-aligned, at both ends when centred
    // and at the top when bottom-aligned.
    float top = boxMin.y + boxSize.y;
    if (row(style.alignment) == 1)
        top = boxMin.y + boxSize.y * 0.5f + block.height * 0.5f;
    else if (row(style.alignment) == 2)
        top = boxMin.y + block.height;

    for (std::size_t li = 0; li < lines_.size(); ++li) {
        const Line& line = lines_[li];
        block.lineWidths.push_back(line.width);
        // Whole-pixel baselines keep the glyphs' horizontal strokes sharp.
        const float baseline = std::round(top - ascent - block.lineHeight * static_cast<float>(li));
        float pen = boxMin.x;
        if (column(style.alignment) == 1)
            pen = boxMin.x + (boxSize.x - line.width) * 0.5f;
        else if (column(style.alignment) == 2)
            pen = boxMin.x + boxSize.x - line.width;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            // Glyph boxes have y pointing down, hence the subtraction: with k = 1 and a baseline
            // of 100, y0 = -10 and y1 = 2 span 98 to 110. Glyphs without area, such as a space,
            // only move the pen.
            const FontAtlas::Glyph& g = face.glyph(chars_[i]);
            if (g.x1 > g.x0 && g.y1 > g.y0)
                block.quads.push_back({{pen + g.x0 * k, baseline - g.y1 * k},
                                       {pen + g.x1 * k, baseline - g.y0 * k},
                                       {g.s0, g.t0},
                                       {g.s1, g.t1}});
            pen += g.advance * k;
            if (i + 1 < line.end)
                pen += face.kerning(chars_[i], chars_[i + 1]) * k;
        }
    }
    return block;
}

// Returns a copy, since the layouter that owns the block ends with this call. Repeated layouts
// reuse storage only through a kept TextLayouter.
TextBlock layoutText(FontAtlas& atlas, const std::string& text, const TextStyle& style,
                     glm::vec2 boxMin, glm::vec2 boxSize) {
    TextLayouter layouter;
    return layouter.layout(atlas, text, style, boxMin, boxSize);
}

} // namespace tapstop::frontend
