/*
 * Checks how text becomes placed glyph quads: decoding UTF-8, finding glyphs in the font atlas,
 * then breaking, aligning and scaling lines inside a box. The layout tests go through lay, which
 * places the box at a fixed origin, and measure the quads it returns with lowest and highest. The
 * suite shares one atlas. The reuse test compares a kept layouter with a fresh layout, and the
 * last test covers a font file that is not there.
 */
#include <gtest/gtest.h>

#include "frontend/FontAtlas.h"
#include "frontend/TextLayout.h"
#include "platform/core/Error.h"

namespace tapstop::frontend {
namespace {

using platform::TextAlignment;

class TextLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { atlas_ = std::make_unique<FontAtlas>(); }
    static void TearDownTestSuite() { atlas_.reset(); }

    // Lays text out in a box whose lower left corner is (100, 50), with y pointing up. The default
    // box thus spans x 100..500 and y 50..250, the source of the bare numbers in the tests.
    TextBlock lay(const std::string& text, TextAlignment alignment, glm::vec2 box = {400, 200},
                  float size = 32, bool wrap = true) {
        TextStyle style;
        style.pixelSize = size;
        style.alignment = alignment;
        style.wrap = wrap;
        return layoutText(*atlas_, text, style, {100, 50}, box);
    }
    // The smallest corner over all quads. Without a quad it returns its huge start value, so it
    // suits text that draws something; the same goes for highest.
    static glm::vec2 lowest(const TextBlock& b) {
        glm::vec2 lo(1e9f);
        for (const auto& q : b.quads)
            lo = glm::min(lo, q.min);
        return lo;
    }
    static glm::vec2 highest(const TextBlock& b) {
        glm::vec2 hi(-1e9f);
        for (const auto& q : b.quads)
            hi = glm::max(hi, q.max);
        return hi;
    }
    static std::unique_ptr<FontAtlas> atlas_;
};

std::unique_ptr<FontAtlas> TextLayoutTest::atlas_;

TEST_F(TextLayoutTest, DecodesUtf8AndMarksBrokenBytes) {
    // The two bytes C3 A9 give 3 * 64 + 41 = 233, which is E9; the three after them give the euro
    // sign, 20AC.
    EXPECT_EQ(FontAtlas::decodeUtf8("A\xC3\xA9\xE2\x82\xAC"),
              (std::vector<char32_t>{U'A', 0xE9, 0x20AC}));
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(FontAtlas::decodeUtf8("a\xFF"
                                    "b"),
              (std::vector<char32_t>{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(FontAtlas::decodeUtf8("\xC3"), (std::vector<char32_t>{0xFFFD}));
    // A sequence cut short by "x" gives one replacement mark for each of its two bytes, and the
    // "x" itself survives.
    EXPECT_EQ(FontAtlas::decodeUtf8("\xE2\x82"
                                    "x"),
              (std::vector<char32_t>{0xFFFD, 0xFFFD, U'x'}));
}

TEST_F(TextLayoutTest, LatinOneLettersHaveTheirOwnGlyphs) {
    const FontAtlas::Face& face = atlas_->face(false, 32);
    const FontAtlas::Glyph& question = face.glyph(U'?');
    for (char32_t c : {U'A', char32_t(0xE9), char32_t(0xFC), char32_t(0xDF), char32_t(0x20AC)}) {
        const FontAtlas::Glyph& g = face.glyph(c);
        // Glyphs are told apart by s0. A character without a glyph of its own would return the
        // question mark's value.
        EXPECT_NE(g.s0, question.s0) << static_cast<int>(c);
        EXPECT_GT(g.x1, g.x0);
    }
    // A code point the atlas does not hold shows as a question mark.
    EXPECT_EQ(face.glyph(0x4E2D).s0, question.s0);
}

TEST_F(TextLayoutTest, AlignsInsideTheBox) {
    const glm::vec2 box(400, 200);
    for (TextAlignment a :
         {TextAlignment::UpperLeft, TextAlignment::MiddleCenter, TextAlignment::LowerRight}) {
        const TextBlock b = lay("Tapstop", a, box);
        const glm::vec2 lo = lowest(b), hi = highest(b);
        // The free space on each side of the text, measured from the box's edges; a negative value
        // means that the text sticks out. Up to one pixel of that is allowed.
        const float roomLeft = lo.x - 100, roomRight = 500 - hi.x;
        const float roomBottom = lo.y - 50, roomTop = 250 - hi.y;
        EXPECT_GE(roomLeft, -1.0f);
        EXPECT_GE(roomBottom, -1.0f);
        EXPECT_GE(roomRight, -1.0f);
        EXPECT_GE(roomTop, -1.0f);
        if (a == TextAlignment::UpperLeft) {
            EXPECT_LT(roomLeft, 4.0f);
            EXPECT_LT(roomTop, 12.0f);
        } else if (a == TextAlignment::MiddleCenter) {
            EXPECT_NEAR(roomLeft, roomRight, 2.0f);
            EXPECT_NEAR(roomTop, roomBottom, 8.0f);
        } else {
            EXPECT_LT(roomRight, 4.0f);
            EXPECT_LT(roomBottom, 12.0f);
        }
    }
}

TEST_F(TextLayoutTest, WrapsAtSpacesToFitTheWidthAndKeepsLineBreaks) {
    const std::string text = "Tap a car to stop it and tap it again to let it go";
    const TextBlock wide = lay(text, TextAlignment::UpperLeft, {2000, 200});
    const TextBlock narrow = lay(text, TextAlignment::UpperLeft, {200, 200});
    EXPECT_EQ(wide.lineWidths.size(), 1u);
    EXPECT_GE(narrow.lineWidths.size(), 4u);
    // Half a pixel of slack for rounding, here and in the cut word's test.
    for (float w : narrow.lineWidths)
        EXPECT_LE(w, 200.5f);
    EXPECT_LE(highest(narrow).x, 301.0f);
    // Each space ends a word on a line or is dropped at a break: no glyph is lost.
    EXPECT_EQ(narrow.quads.size(), wide.quads.size());

    // The empty line between the two breaks counts as a line of its own. With wrapping off, the
    // long text stays on one line however narrow the box.
    EXPECT_EQ(lay("one\ntwo\n\nfour", TextAlignment::UpperLeft).lineWidths.size(), 4u);
    EXPECT_EQ(lay(text, TextAlignment::UpperLeft, {200, 200}, 32, false).lineWidths.size(), 1u);
}

TEST_F(TextLayoutTest, AWordLongerThanTheLineIsCut) {
    const TextBlock b = lay("Supercalifragilistic", TextAlignment::UpperLeft, {90, 200});
    EXPECT_GE(b.lineWidths.size(), 2u);
    for (float w : b.lineWidths)
        EXPECT_LE(w, 90.5f);
}

TEST_F(TextLayoutTest, GlyphsScaleWithTheFontSize) {
    // Measured from the box's bottom at y 50. From size 20 to 60 this height should triple, and
    // the tolerance leaves room for rounding.
    const float small = highest(lay("H", TextAlignment::LowerLeft, {400, 200}, 20)).y - 50;
    const float large = highest(lay("H", TextAlignment::LowerLeft, {400, 200}, 60)).y - 50;
    EXPECT_NEAR(large / small, 3.0f, 0.35f);
}

// A layouter kept from frame to frame lays each text out as a fresh one would, whatever it held.
TEST_F(TextLayoutTest, AReusedLayouterGivesWhatAFreshLayoutGives) {
    struct Case {
        std::string text;
        TextAlignment alignment;
        glm::vec2 box;
        bool wrap;
    };
    const Case cases[] = {
        {"A long line that wraps at its spaces\nand a second paragraph",
         TextAlignment::UpperLeft,
         {160, 200},
         true},
        {"Score: 100", TextAlignment::MiddleCenter, {400, 60}, true},
        {"", TextAlignment::LowerRight, {400, 60}, true},
        {"Unbreakablewordlongerthanitsline  end", TextAlignment::UpperRight, {90, 200}, true},
        {"no wrap here at all, however narrow", TextAlignment::LowerLeft, {50, 50}, false},
    };
    TextLayouter layouter;
    // In the second round each text meets a layouter that has already held all of them, longer and
    // shorter, so anything left over from an earlier text would show.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            TextStyle style;
            style.pixelSize = 24;
            style.alignment = c.alignment;
            style.wrap = c.wrap;
            const TextBlock fresh = layoutText(*atlas_, c.text, style, {10, 20}, c.box);
            const TextBlock& reused = layouter.layout(*atlas_, c.text, style, {10, 20}, c.box);
            SCOPED_TRACE(c.text);
            EXPECT_EQ(reused.lineWidths, fresh.lineWidths);
            EXPECT_EQ(reused.height, fresh.height);
            // Must stop the test on a mismatch, since the loop below indexes both lists by the
            // fresh one's size.
            ASSERT_EQ(reused.quads.size(), fresh.quads.size());
            for (std::size_t i = 0; i < fresh.quads.size(); ++i) {
                EXPECT_EQ(reused.quads[i].min, fresh.quads[i].min);
                EXPECT_EQ(reused.quads[i].max, fresh.quads[i].max);
            }
        }
}

TEST(FontAtlasTest, AMissingFontFileIsNamed) {
    try {
        FontAtlas atlas("/nonexistent/Font.ttf", "/nonexistent/Bold.ttf");
        FAIL() << "expected an error";
    } catch (const platform::Error& e) {
        // Both paths are missing, and the message has to name the first.
        EXPECT_NE(std::string(e.what()).find("/nonexistent/Font.ttf"), std::string::npos);
    }
}

} // namespace
} // namespace tapstop::frontend
