/*
 * Runs whole engine frames through runWindow and checks what comes out: the return code, the frame
 * count, the screen size and the PNG read back from disk. The fixture loads a world with one
 * camera on a plain red background, so a picture can be judged by its first pixel. A run ends
 * either because the beforeFrame hook calls quit or because the screenshot has been taken. Where
 * no GL context can be made, the tests are skipped.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include "frontend/Gl.h"
#include "frontend/GlContext.h"
#include "frontend/ProgramBinaryFile.h"
#include "frontend/Window.h"
#include "platform/core/Log.h"
#include "support/TestWorld.h"

namespace tapstop::frontend {
namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        GlContextSettings probe;
        probe.hidden = true;
        // The result is not kept: the probe only answers whether a context can be made here.
        // GTEST_SKIP returns from SetUp, and the test body is then not run.
        if (!GlContext::create(probe, error))
            GTEST_SKIP() << "no display: " << error;
        world.load(R"({"objects": [
            {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 2, -6]},
             "components": [{"type": "Camera", "backgroundColor": [1, 0, 0, 1]}]}]})");
        // No frame pacing, so the test never waits.
        world.engine->time().setTargetFrameRate(0);
    }
    test::TestWorld world;
};

TEST_F(WindowTest, RunsFramesUntilTheEngineQuits) {
    int frames = 0;
    WindowOptions options;
    options.width = 320;
    options.height = 200;
    // The hook counts before the frame runs, so quit is called ahead of the third frame. That
    // frame is still carried through, which is why frameCount is 3 and not 2.
    options.beforeFrame = [&] {
        if (++frames == 3)
            world.engine->quit();
    };
    EXPECT_EQ(runWindow(*world.engine, options), 0);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(world.engine->time().frameCount(), 3);
    EXPECT_EQ(world.engine->screenWidth(), 320);
    EXPECT_EQ(world.engine->screenHeight(), 200);
}

TEST_F(WindowTest, WritesTheScreenshotAndCloses) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "tapstop-window-shot.png").string();
    // A picture left by an earlier run would let the test pass without a new one being written.
    std::filesystem::remove(path);
    WindowOptions options;
    options.width = 320;
    options.height = 200;
    // Nothing in this test calls quit, so runWindow has to return by itself once the picture is
    // taken.
    options.screenshotPath = path;
    EXPECT_EQ(runWindow(*world.engine, options), 0);
    int w = 0, h = 0, n = 0;
    // The 4 asks for four channels whatever the file holds, so data[0] is the red and data[1] the
    // green of the top left pixel; n gets the file's own channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    // The camera's background fills the picture.
    EXPECT_GT(data[0], 240);
    EXPECT_LT(data[1], 15);
    stbi_image_free(data);
    std::filesystem::remove(path);
}

// A replay that runs out of frames before --at, for one, still leaves its picture.
TEST_F(WindowTest, ARunThatEndsBeforeTheScreenshotIsDueWritesItsLastFrame) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "tapstop-window-last-frame.png").string();
    std::filesystem::remove(path);
    int frames = 0;
    WindowOptions options;
    options.width = 160;
    options.height = 100;
    options.screenshotPath = path;
    // The run ends at its third frame, so 3600 is not reached and the picture can only come from
    // the closing of the run.
    options.screenshotAt = 3600;
    options.beforeFrame = [&] {
        if (++frames == 3)
            world.engine->quit();
    };
    EXPECT_EQ(runWindow(*world.engine, options), 0);
    EXPECT_EQ(frames, 3);
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 160);
    stbi_image_free(data);
    std::filesystem::remove(path);
}

TEST_F(WindowTest, ADamagedShaderCacheStillGivesAPictureAndIsWrittenAnew) {
    const auto dir = std::filesystem::temp_directory_path() / "tapstop-window-cache";
    std::filesystem::create_directories(dir);
    const std::string cache = (dir / "programs.cache").string();
    const std::string shot = (dir / "shot.png").string();
    // The first bytes of a cache file, then nothing: a write cut off by a crash.
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << "TAPSTOP-PROGRAMS\x01";
    WindowOptions options;
    options.width = 160;
    options.height = 100;
    options.screenshotPath = shot;
    options.programCachePath = cache;
    // Starting at -1 makes the later check for a value above 0 prove that the callback ran.
    double firstPictureMs = -1;
    options.firstPictureShown = [&](double ms) { firstPictureMs = ms; };
    EXPECT_EQ(runWindow(*world.engine, options), 0);
    EXPECT_GT(firstPictureMs, 0);
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data[0], 240);
    EXPECT_LT(data[1], 15);
    stbi_image_free(data);
    std::ifstream in(cache, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    GlContextSettings probe;
    probe.hidden = true;
    // glGetIntegerv needs a current context, so a hidden one is made for the question and held
    // until the test ends.
    const auto gl = GlContext::create(probe, error);
    ASSERT_TRUE(gl) << error;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    // Without a binary format the cache is off and the file is left as it was.
    if (formats > 0) {
        EXPECT_TRUE(ProgramBinaryFile::decode(bytes)) << "the cache is whole again";
    }
    std::filesystem::remove_all(dir);
}

TEST_F(WindowTest, AScreenshotThatCannotBeWrittenFails) {
    WindowOptions options;
    options.width = 160;
    options.height = 100;
    options.screenshotPath = "/nonexistent-folder/shot.png";
    // Must exist before the run, or the error message would pass unheard.
    platform::LogCapture log;
    EXPECT_EQ(runWindow(*world.engine, options), 1);
    EXPECT_TRUE(log.contains(platform::LogLevel::Error, "/nonexistent-folder/shot.png"));
}

} // namespace
} // namespace tapstop::frontend
