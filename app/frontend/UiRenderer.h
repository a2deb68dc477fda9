#pragma once

#include <vector>

#include "frontend/PictureCache.h"
#include "frontend/UiBatch.h"

namespace platform {
class AssetLibrary;
class Canvas;
class Dropdown;
class Engine;
class Object;
class RectLayout;
} // namespace platform

namespace tapstop::frontend {

class ProgramCache;

class TextRenderer;

// Draws every live canvas of the scene over the picture, lowest sortOrder first, each in scene
// order (later on top), the way Canvas::hitTest sees it: images with rounded corners and
// outlines, texts, buttons (darker and a little smaller while pressed), sliders, drop-downs
// (their open lists above everything), scroll bars, and scroll-view content clipped to its
// viewport. Opacity is the widget's colour alpha times the CanvasGroup alphas above it.
class UiRenderer {
public:
    explicit UiRenderer(TextRenderer& text, ProgramCache* cache = nullptr);
    // Draws onto the bound framebuffer of width x height pixels.
    void draw(platform::Engine& engine, int width, int height);

private:
    struct OpenList {
        platform::Dropdown* dropdown;
        float alpha;
        float scale;
        float objectScale;
    };
    struct Clip {
        const platform::Object* content;
        platform::Rect rect; // pixels
    };
    void drawCanvas(const platform::Canvas& canvas, glm::vec2 screen, float pixelsPerUnit);
    void visit(const platform::Canvas& canvas, platform::Object& o,
               const platform::RectLayout& layout, float alpha, std::optional<platform::Rect> clip);
    void drawObject(platform::Object& o, const platform::Rect& px, float alpha);
    void drawOpenList(const OpenList& list);
    void drawLabel(const std::string& text, const platform::Rect& box, float fontSize, bool bold,
                   platform::TextAlignment alignment, const glm::vec4& color, bool wrap = true);

    TextRenderer& text_;
    TextLayouter layouter_;
    // The canvases of the frame being drawn, kept for the next.
    std::vector<platform::Canvas*> canvases_;
    UiBatch batch_;
    PictureCache pictures_;
    const platform::AssetLibrary* assets_ = nullptr; // of the engine being drawn
    float scale_ = 1.0f; // pixels per reference unit of the canvas being drawn
    // What the scales of the object being drawn and of its parents do to its text, corners and
    // outlines: a dialog built small and shown scaled up draws its labels large too.
    float objectScale_ = 1.0f;
    std::vector<OpenList> openLists_;
    std::vector<Clip> clips_;
};

} // namespace tapstop::frontend
