/*
 * Packs glyph bitmaps from two fonts into one shared picture and hands out per-size tables that
 * say where each glyph lies. The constructor loads both fonts and opens the packer; after that a
 * request picks a ladder size, returns the face already made for it, or bakes a new one into the
 * space left. When packing fails, the picture and all faces are dropped and the size is baked
 * again alone. Faces point into the font data held by the atlas, so they must not outlive it, and
 * a later request may destroy them.
 */
#include "frontend/FontAtlas.h"

#include <algorithm>
#include <array>
#include <fstream>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "platform/core/Error.h"
#include "platform/core/RegularFile.h"
#include "platform/widgets/GlyphSet.h"

namespace tapstop::frontend {

namespace {
constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr std::array<float, 13> kLadder = {10, 13, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96};
constexpr int kPadding = 1;

// In one read: a byte at a time, the two fonts took several milliseconds of the window's start.
std::vector<unsigned char> readFont(const std::string& path) {
    constexpr std::size_t kMaxFontBytes = 64u << 20;
    std::string bytes;
    std::string problem;
    if (!platform::tryReadRegularFile(path, kMaxFontBytes, bytes, problem))
        throw platform::Error(
            path + ": cannot read the font (is fonts-dejavu-core installed?): " + problem);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}
} // namespace

// The font info keeps a pointer into the data, so the bytes must stay unchanged as long as the
// info is used. Each Font lives on the heap, which keeps the address stored in a face steady.
struct FontAtlas::Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

bool FontAtlas::Face::has(char32_t c) const {
    const bool baked = platform::isBakedGlyph(c);
    // Index 0 is the font's missing-glyph box, so it counts as absent.
    return baked && stbtt_FindGlyphIndex(static_cast<const stbtt_fontinfo*>(info_),
                                         static_cast<int>(c)) != 0;
}

const FontAtlas::Glyph& FontAtlas::Face::glyph(char32_t c) const {
    // The table starts at code point 32, so 'A' (65) is entry 33. The control codes 127 to 159
    // have entries too but are passed over and end up as '?'.
    if (c >= 32 && c <= 255 && !(c >= 127 && c < 160))
        return latin_[c - 32];
    if (auto it = extra_.find(c); it != extra_.end())
        return it->second;
    return latin_['?' - 32];
}

// The font gives kerning in its own units; the em scale turns it into pixels of the baked size, so
// text drawn at another size must scale it like the advance.
float FontAtlas::Face::kerning(char32_t left, char32_t right) const {
    const auto* info = static_cast<const stbtt_fontinfo*>(info_);
    return static_cast<float>(stbtt_GetCodepointKernAdvance(info, static_cast<int>(left),
                                                            static_cast<int>(right))) *
           emScale_;
}

FontAtlas::FontAtlas() : FontAtlas(kRegular, kBold) {}

FontAtlas::FontAtlas(const std::string& regularPath, const std::string& boldPath)
    : pixels_(static_cast<std::size_t>(kSize) * kSize) {
    const std::string paths[2] = {regularPath, boldPath};
    for (int i = 0; i < 2; ++i) {
        fonts_[i] = std::make_unique<Font>();
        fonts_[i]->data = readFont(paths[i]);
        // The empty test comes first, because the calls after it read the data's header.
        if (fonts_[i]->data.empty() ||
            !stbtt_InitFont(&fonts_[i]->info, fonts_[i]->data.data(),
                            stbtt_GetFontOffsetForIndex(fonts_[i]->data.data(), 0)))
            throw platform::Error(paths[i] + ": not a TrueType font");
    }
    startOver();
}

FontAtlas::~FontAtlas() {
    if (pack_)
        stbtt_PackEnd(pack_.get());
}

// Destroys every face, so references from face() dangle afterwards. The version keeps counting up
// rather than resetting, so a cleared picture is never mistaken for one already uploaded.
void FontAtlas::startOver() {
    if (pack_)
        stbtt_PackEnd(pack_.get());
    else
        pack_ = std::make_unique<stbtt_pack_context>();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    faces_.clear();
    stbtt_PackBegin(pack_.get(), pixels_.data(), kSize, kSize, 0, kPadding, nullptr);
    ++version_;
}

const FontAtlas::Face& FontAtlas::face(bool bold, float pixelSize) {
    const int fontIndex = bold ? 1 : 0;
    // Sizes above the ladder fall back to its last step: 120 uses the 96 face and is scaled up.
    int ladder = static_cast<int>(kLadder.size()) - 1;
    // Takes the first step not below the request: 14 gives 16. The 0.01 slack lets 13.005 still
    // use 13 instead of jumping to 16.
    for (int i = 0; i < static_cast<int>(kLadder.size()); ++i)
        if (kLadder[static_cast<std::size_t>(i)] >= pixelSize - 0.01f) {
            ladder = i;
            break;
        }
    // The ladder has fewer than 100 steps, so keys of the two fonts cannot meet: bold at 16 is 1 *
    // 100 + 2 = 102.
    auto it = faces_.find(fontIndex * 100 + ladder);
    if (it != faces_.end())
        return *it->second;
    return bake(fontIndex, ladder);
}

FontAtlas::Face& FontAtlas::bake(int fontIndex, int ladderIndex) {
    const float size = kLadder[static_cast<std::size_t>(ladderIndex)];
    Font& font = *fonts_[fontIndex];
    // Small text gains most from sub-pixel horizontal positions.
    const unsigned int oversample = size <= 32.0f ? 2 : 1;

    std::vector<stbtt_packedchar> latin(224);
    std::vector<stbtt_packedchar> extras(platform::kExtraGlyphs.size());
    std::vector<int> extraCodes(platform::kExtraGlyphs.begin(), platform::kExtraGlyphs.end());
    stbtt_pack_range ranges[2] = {};
    // The macro makes the size mean pixels per em rather than ascent to descent, matching the em
    // scale used below for metrics and kerning.
    ranges[0].font_size = STBTT_POINT_SIZE(size);
    ranges[0].first_unicode_codepoint_in_range = 32;
    ranges[0].num_chars = 224;
    ranges[0].chardata_for_range = latin.data();
    ranges[1].font_size = STBTT_POINT_SIZE(size);
    ranges[1].array_of_unicode_codepoints = extraCodes.data();
    ranges[1].num_chars = static_cast<int>(extraCodes.size());
    ranges[1].chardata_for_range = extras.data();

    stbtt_PackSetOversampling(pack_.get(), oversample, 1);
    // A failure means the remaining space is too small, so everything is dropped and the packing
    // tried once more on an empty picture. Failing again means the size can never fit.
    if (!stbtt_PackFontRanges(pack_.get(), font.data.data(), 0, ranges, 2)) {
        startOver();
        // Beginning a new packing resets oversampling to 1, so it has to be set again.
        stbtt_PackSetOversampling(pack_.get(), oversample, 1);
        if (!stbtt_PackFontRanges(pack_.get(), font.data.data(), 0, ranges, 2))
            throw platform::Error("the glyph atlas cannot hold text of size " +
                                  std::to_string(size));
    }
    ++version_;

    auto face = std::make_unique<Face>();
    face->bakedSize = size;
    face->info_ = &font.info;
    face->emScale_ = stbtt_ScaleForMappingEmToPixels(&font.info, size);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &gap);
    face->ascent = static_cast<float>(ascent) * face->emScale_;
    // Fonts store the descent as a negative number; the sign is flipped to give a distance.
    face->descent = static_cast<float>(-descent) * face->emScale_;
    face->lineGap = static_cast<float>(gap) * face->emScale_;
    auto convert = [](const stbtt_packedchar& p) {
        constexpr float inv = 1.0f / static_cast<float>(kSize);
        // Texels become fractions of the side, so 512 gives 0.25; the offsets and advance stay in
        // pixels.
        return Glyph{p.x0 * inv, p.y0 * inv, p.x1 * inv, p.y1 * inv, p.xoff,
                     p.yoff,     p.xoff2,    p.yoff2,    p.xadvance};
    };
    face->latin_.reserve(latin.size());
    for (const auto& p : latin)
        face->latin_.push_back(convert(p));
    for (std::size_t i = 0; i < platform::kExtraGlyphs.size(); ++i)
        face->extra_.emplace(platform::kExtraGlyphs[i], convert(extras[i]));
    // Taken before the move empties the pointer; the face itself stays put on the heap.
    Face& ref = *face;
    faces_[fontIndex * 100 + ladderIndex] = std::move(face);
    return ref;
}

std::vector<char32_t> FontAtlas::decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    decodeUtf8(text, out);
    return out;
}

// Reads the length from the lead byte, then adds six bits per following byte: E2 82 AC goes 0x2,
// 0x82, 0x20AC. Bad input does not stop it; each offending byte becomes U+FFFD.
void FontAtlas::decodeUtf8(const std::string& text, std::vector<char32_t>& out) {
    out.clear();
    // There is at most one code point per byte, so the output never has to grow in the loop.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + static_cast<std::size_t>(k) >= n || (s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so a valid character after a broken sequence
            // survives. A text ending in E2 82 gives two U+FFFD, one per byte.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

} // namespace tapstop::frontend
