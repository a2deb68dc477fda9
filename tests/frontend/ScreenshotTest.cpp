/*
 * Writes small PNG files and checks the outcome, reading one back with stb_image and expecting an
 * error for output that cannot be made.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include "frontend/Screenshot.h"

namespace tapstop::frontend {
namespace {

TEST(ScreenshotTest, WritesAPngThatReadsBackTopRowFirst) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "tapstop-screenshot-test.png").string();
    // 2 x 2: red, green on top; blue, white below.
    const std::vector<std::uint8_t> rgba = {255, 0, 0,   255, 0,   255, 0,   255,
                                            0,   0, 255, 255, 255, 255, 255, 255};
    std::string error;
    ASSERT_TRUE(writePng(path, 2, 2, rgba, error)) << error;
    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file stores, so the 16 bytes of 2 x 2 pixels compare
    // directly.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + 16), rgba);
    stbi_image_free(data);
    std::filesystem::remove(path);
}

TEST(ScreenshotTest, AFileThatCannotBeWrittenIsNamed) {
    std::string error;
    EXPECT_FALSE(writePng("/nonexistent-folder/shot.png", 1, 1, {0, 0, 0, 255}, error));
    EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos);
    // Four bytes are one pixel, but 2 x 2 needs 16, so a buffer that does not match the size must
    // be refused.
    EXPECT_FALSE(writePng("/tmp/empty.png", 2, 2, {0, 0, 0, 255}, error));
}

} // namespace
} // namespace tapstop::frontend
