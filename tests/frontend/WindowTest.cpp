#include <filesystem>

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include "frontend/GlContext.h"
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
    std::filesystem::remove(path);
    WindowOptions options;
    options.width = 320;
    options.height = 200;
    options.screenshotPath = path;
    EXPECT_EQ(runWindow(*world.engine, options), 0);
    int w = 0, h = 0, n = 0;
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

TEST_F(WindowTest, AScreenshotThatCannotBeWrittenFails) {
    WindowOptions options;
    options.width = 160;
    options.height = 100;
    options.screenshotPath = "/nonexistent-folder/shot.png";
    platform::LogCapture log;
    EXPECT_EQ(runWindow(*world.engine, options), 1);
    EXPECT_TRUE(log.contains(platform::LogLevel::Error, "/nonexistent-folder/shot.png"));
}

} // namespace
} // namespace tapstop::frontend
