#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct stbtt_pack_context;

namespace tapstop::frontend {

// Glyphs of DejaVu Sans (regular and bold) rasterised into one 8-bit coverage picture. Sizes are
// baked lazily on a ladder of pixel sizes, with horizontal oversampling for the small ones, and
// a request uses the nearest baked size at or above it, so text is drawn at most slightly
// scaled down. Covers Latin-1 and a few common symbols. CPU only: the text renderer uploads the
// picture whenever version() changes. When the picture is full it starts over with the size
// being asked for, so the caller must look glyphs up afresh each frame.
class FontAtlas {
public:
    static constexpr int kSize = 2048;

    struct Glyph {
        // Atlas texel rectangle, normalised 0..1.
        float s0, t0, s1, t1;
        // Offsets from the pen at the baseline in baked pixels, y down, and the advance.
        float x0, y0, x1, y1;
        float advance;
    };
    // One baked size of one face.
    class Face {
    public:
        float bakedSize = 0.0f;
        float ascent = 0.0f;  // baked pixels above the baseline
        float descent = 0.0f; // baked pixels below the baseline (positive)
        float lineGap = 0.0f;
        // Whether the atlas holds a real glyph of the font for this code point.
        bool has(char32_t codepoint) const;
        // The glyph of a code point, or of '?' when the font or the atlas lacks it.
        const Glyph& glyph(char32_t codepoint) const;
        // Extra advance between two code points, baked pixels.
        float kerning(char32_t left, char32_t right) const;

    private:
        friend class FontAtlas;
        std::vector<Glyph> latin_; // code points 32..255
        std::map<char32_t, Glyph> extra_;
        const void* info_ = nullptr;
        float emScale_ = 0.0f;
    };

    // Reads the two DejaVu files from the Debian font folder (or the given paths); raises
    // platform::Error naming a file that is missing or unreadable.
    FontAtlas();
    FontAtlas(const std::string& regularPath, const std::string& boldPath);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // The face to draw text of this many pixels per em.
    const Face& face(bool bold, float pixelSize);
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Grows whenever the picture changes.
    std::uint64_t version() const { return version_; }

    static std::vector<char32_t> decodeUtf8(const std::string& text);
    // The same into `out` (cleared first), whose storage callers may reuse.
    static void decodeUtf8(const std::string& text, std::vector<char32_t>& out);

private:
    struct Font;
    Face& bake(int fontIndex, int ladderIndex);
    void startOver();

    std::unique_ptr<Font> fonts_[2];
    std::vector<std::uint8_t> pixels_;
    std::map<int, std::unique_ptr<Face>> faces_; // by font index * 100 + ladder index
    std::unique_ptr<stbtt_pack_context> pack_;
    std::uint64_t version_ = 0;
};

} // namespace tapstop::frontend
