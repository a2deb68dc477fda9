/*
 * Checks halved, which makes a picture of half the size, on tiny inputs whose results can be
 * worked out by hand. grey spreads one value a pixel over the four channels and firstChannel takes
 * one value a pixel back out, so the table can compare short lists.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frontend/Mipmaps.h"

namespace {

using tapstop::frontend::halved;
using tapstop::frontend::RgbaImage;

// A picture whose pixels all have the given channel values, in row order (one value a pixel,
// copied into all four channels).
RgbaImage grey(int width, int height, const std::vector<int>& values) {
    // The sides are taken as given, so values must hold width x height entries.
    RgbaImage image{width, height, {}};
    for (int v : values)
        for (int c = 0; c < 4; ++c)
            image.pixels.push_back(static_cast<std::uint8_t>(v));
    return image;
}

std::vector<int> firstChannel(const RgbaImage& image) {
    std::vector<int> out;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4)
        out.push_back(image.pixels[i]);
    return out;
}

TEST(MipmapsTest, EachLevelHalvesTheSidesAndAveragesWhatItCovers) {
    struct Case {
        const char* name;
        RgbaImage in;
        int width, height;
        std::vector<int> out;
    };
    // Worked means: 0 and three times 255 make 191.25, giving 191; 1, 2, 2, 2 make 1.75, giving 2.
    // In the one-pixel-wide picture only pairs are averaged: 0 and 100 give 50.
    const std::vector<Case> cases = {
        {"two by two: the rounded mean", grey(2, 2, {0, 255, 255, 255}), 1, 1, {191}},
        {"a half rounds up", grey(2, 2, {1, 2, 2, 2}), 1, 1, {2}},
        {"odd sides round down; the last column and row drop out",
         grey(3, 3, {0, 0, 200, 0, 0, 200, 200, 200, 200}),
         1,
         1,
         {0}},
        {"four by two", grey(4, 2, {0, 0, 100, 100, 0, 0, 100, 100}), 2, 1, {0, 100}},
        {"a side of one pixel stays one", grey(1, 4, {0, 100, 200, 200}), 1, 2, {50, 200}},
        {"one pixel stays one pixel", grey(1, 1, {77}), 1, 1, {77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RgbaImage out = halved(c.in);
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.height, c.height);
        EXPECT_EQ(firstChannel(out), c.out);
    }
}

TEST(MipmapsTest, ChannelsAreAveragedEachOnItsOwn) {
    // Red and green both average 255 and 0 to 127.5, which rounds up to 128; blue gives (10 + 20)
    // / 2 = 15.
    RgbaImage image{2, 1, {255, 0, 10, 255, 0, 255, 20, 0}};
    const RgbaImage out = halved(image);
    EXPECT_EQ(out.pixels, (std::vector<std::uint8_t>{128, 128, 15, 128}));
}

} // namespace
