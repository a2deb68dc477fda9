#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtx/string_cast.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frontend/GlContext.h"
#include "frontend/Renderer.h"
#include "frontend/Screenshot.h"
#include "support/TestWorld.h"

namespace tapstop::test {

// A green floor, a red box floating a little above it (so its shadow shows), a camera looking
// down at it from behind, a sun, and an interface with a blue button in the lower left, labelled
// "Play": most of the renderer's programs draw in it.
inline nlohmann::json testScene() {
    return nlohmann::json::parse(R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera",
         "transform": {"position": [0, 6, -10], "rotation": [30, 0, 0]},
         "components": [{"type": "Camera", "backgroundColor": [0.75, 0.78, 0.82, 1]}]},
        {"name": "Sun", "transform": {"rotation": [50, -30, 0]},
         "components": [{"type": "Light", "intensity": 1.0}]},
        {"name": "Floor", "components": [{"type": "MeshRenderer", "shape": "plane",
                                          "size": [40, 1, 40], "color": [0.2, 0.7, 0.25, 1]}]},
        {"name": "Box", "transform": {"position": [0, 1.5, 0]},
         "components": [{"type": "MeshRenderer", "shape": "box", "size": [1.5, 1, 1.5],
                         "color": [0.9, 0.1, 0.1, 1]}]},
        {"name": "GUI", "components": [{"type": "Canvas"}], "children": [
            {"name": "PlayButton", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                 "anchoredPosition": [40, 40], "sizeDelta": [240, 120]},
                {"type": "Image", "color": [0.1, 0.3, 0.95, 1], "cornerRadius": 16},
                {"type": "Button"}],
             "children": [{"name": "Label", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0.4]},
                {"type": "Text", "text": "Play", "fontSize": 30, "alignment": "MiddleCenter"}]}]}
        ]}
    ]})");
}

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
