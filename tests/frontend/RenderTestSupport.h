#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtx/string_cast.hpp>
#include <gtest/gtest.h>

#include "frontend/GlContext.h"
#include "frontend/Renderer.h"
#include "frontend/Screenshot.h"
#include "support/TestWorld.h"

namespace tapstop::test {

// A hidden window with a GLES context and a renderer, shared by the tests of one suite. Tests
// skip only when no display can be opened at all.
class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        frontend::GlContextSettings settings;
        settings.hidden = true;
        settings.width = 320;
        settings.height = 180;
        context_ = frontend::GlContext::create(settings, error_);
        if (context_)
            renderer_ = std::make_unique<frontend::Renderer>();
    }
    static void TearDownTestSuite() {
        renderer_.reset();
        context_.reset();
    }
    void SetUp() override {
        if (!context_)
            GTEST_SKIP() << "no display: " << error_;
    }

    // Renders the world's scene into a width x height picture.
    void render(TestWorld& world, int width, int height) {
        width_ = width;
        height_ = height;
        pixels_ = renderer_->renderToPixels(*world.engine, width, height);
        // TAPSTOP_RENDER_DUMP=<folder> keeps every picture, to look at what a test saw.
        if (const char* dir = std::getenv("TAPSTOP_RENDER_DUMP")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string error;
            frontend::writePng(std::string(dir) + "/" + info->name() + "-" +
                                   std::to_string(++dumps_) + ".png",
                               width, height, pixels_, error);
        }
    }
    // The pixel at (x, y) with the origin at the bottom left, as screen points are.
    glm::ivec4 pixel(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(height_ - 1 - y) * width_ + x) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
    }
    glm::ivec4 pixel(glm::vec2 p) const {
        return pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    static std::unique_ptr<frontend::GlContext> context_;
    static std::unique_ptr<frontend::Renderer> renderer_;
    static std::string error_;
    std::vector<std::uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    int dumps_ = 0;
};

inline bool isRed(glm::ivec4 c) {
    return c.x > 90 && c.x > 2 * c.y && c.x > 2 * c.z;
}
inline bool isGreen(glm::ivec4 c) {
    return c.y > 60 && c.y > c.x + 25 && c.y > c.z + 25;
}
inline bool isBlue(glm::ivec4 c) {
    return c.z > 90 && c.z > c.x + 40 && c.z > c.y + 20;
}
inline bool isGrey(glm::ivec4 c, int tolerance = 3) {
    return std::abs(c.x - c.y) <= tolerance && std::abs(c.y - c.z) <= tolerance;
}
inline int brightness(glm::ivec4 c) {
    return c.x + c.y + c.z;
}

} // namespace tapstop::test
