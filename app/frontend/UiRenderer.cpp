/*
 * Walks the object tree of the live canvases and turns their widgets into quads and labels for one
 * batch. draw() works out a scale for each canvas, visit() carries layout, opacity and clip down
 * the tree, and drawObject() converts one object's components. Open drop-down lists are put aside
 * in openLists_ and drawn after the last canvas, so nothing covers them. scale_ and objectScale_
 * are shared state that must be set before drawObject() or drawLabel() runs, because both multiply
 * sizes by them.
 */
#include "frontend/UiRenderer.h"

#include <algorithm>

#include "frontend/TextRenderer.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Dropdown.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Scrollbar.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"

namespace tapstop::frontend {

namespace {
using platform::Rect;

// Position and size grow together about the origin, which takes a rectangle from canvas units to
// pixels: {100, 50, 200, 40} at 1.5 becomes {150, 75, 300, 60}.
Rect scaled(const Rect& r, float s) {
    return {r.x * s, r.y * s, r.w * s, r.h * s};
}

// Keeps the centre in place: {0, 0, 100, 50} at 0.96 becomes {2, 1, 96, 48}.
Rect shrink(const Rect& r, float factor) {
    const glm::vec2 c = r.center();
    return {c.x - r.w * factor * 0.5f, c.y - r.h * factor * 0.5f, r.w * factor, r.h * factor};
}

glm::vec4 faded(glm::vec4 c, float alpha) {
    return {c.x, c.y, c.z, c.w * alpha};
}

// How a control that cannot be used is shown: greyer and half see-through.
glm::vec4 disabledLook(glm::vec4 c) {
    return {c.x * 0.78f, c.y * 0.78f, c.z * 0.78f, c.w * 0.55f};
}
} // namespace

UiRenderer::UiRenderer(TextRenderer& text, ProgramCache* cache)
    : text_(text), batch_(text, cache) {}

void UiRenderer::draw(platform::Engine& engine, int width, int height) {
    std::vector<platform::Canvas*>& canvases = canvases_;
    platform::Canvas::liveCanvases(engine.scene(), canvases);
    if (canvases.empty())
        return;
    batch_.begin(width, height);
    assets_ = &engine.assets();
    // The entries hold plain pointers to drop-downs, good for the draw that queued them, so the
    // list starts empty.
    openLists_.clear();
    const glm::vec2 screen(static_cast<float>(engine.screenWidth()),
                           static_cast<float>(engine.screenHeight()));
    for (const platform::Canvas* canvas : canvases) {
        // Layout follows the engine's screen; drawing maps the canvas height onto the target's.
        const float s = static_cast<float>(height) / std::max(1.0f, canvas->canvasSize(screen).y);
        // Only the heights count: a canvas 1080 units tall on a target of 720 pixels gives s =
        // 0.667, so a 30 unit font is laid out at 20 pixels. The lower bound of 1 keeps a canvas
        // without height from dividing by zero.
        drawCanvas(*canvas, screen, s);
    }
    // Open lists are drawn without a clip, so one opened inside a scroll view is not cut off at
    // the viewport.
    batch_.setClip(std::nullopt);
    for (const OpenList& l : openLists_)
        drawOpenList(l);
    batch_.end();
}

void UiRenderer::drawCanvas(const platform::Canvas& canvas, glm::vec2 screen, float pixelsPerUnit) {
    scale_ = pixelsPerUnit;
    clips_.clear();
    batch_.setClip(std::nullopt);
    visit(canvas, canvas.object(), platform::RectLayout::root(canvas.canvasSize(screen)), 1.0f,
          std::nullopt);
}

// Alpha and clip are passed by value: what an object changes reaches its children but not its
// siblings. An inactive object ends the walk for its whole subtree.
void UiRenderer::visit(const platform::Canvas& canvas, platform::Object& o,
                       const platform::RectLayout& layout, float alpha, std::optional<Rect> clip) {
    if (!o.activeInHierarchy() || o.destroyed())
        return;
    if (&o != &canvas.object() && o.getComponent<platform::Canvas>())
        return; // a nested canvas is drawn as a root of its own
    // Nested groups multiply: 0.5 inside 0.5 leaves 0.25.
    o.forEachComponent<platform::CanvasGroup>([&](const platform::CanvasGroup& g) {
        if (g.enabled())
            alpha *= std::clamp(g.alpha, 0.0f, 1.0f);
    });
    // A scroll view's clip starts at its content object and reaches what lies below it. Within
    // another clip the overlap counts, so an inner view cannot draw outside the outer one.
    for (const Clip& c : clips_)
        if (c.content == &o)
            clip = clip ? platform::intersect(*clip, c.rect) : c.rect;
    if (alpha > 0.0f) {
        batch_.setClip(clip);
        const glm::vec2 own = layout.childScale();
        // Text and corners have a single scale, so the smaller axis decides and mirroring is
        // ignored: (2, -1.5) gives 1.5.
        objectScale_ = std::max(0.0f, std::min(std::abs(own.x), std::abs(own.y)));
        drawObject(o, scaled(layout.rect(), scale_), alpha);
    }
    // Registered before the children are visited, since the content is looked up in clips_ when
    // its own turn comes.
    o.forEachComponent<platform::ScrollRect>([&](const platform::ScrollRect& s) {
        if (s.isActiveAndEnabled() && s.content)
            clips_.push_back({s.content, scaled(s.viewportRect(), scale_)});
    });
    for (platform::Transform* c : o.transform().children())
        visit(canvas, c->object(), layout.child(c->object()), alpha, clip);
}

void UiRenderer::drawLabel(const std::string& text, const Rect& box, float fontSize, bool bold,
                           platform::TextAlignment alignment, const glm::vec4& color, bool wrap) {
    if (text.empty() || color.w <= 0.0f)
        return;
    TextStyle style;
    // The box is already in pixels but the font size is not: 20 units at scale 1.5 on an object
    // scaled by 2 is laid out at 60 pixels.
    style.pixelSize = fontSize * scale_ * objectScale_;
    style.bold = bold;
    style.alignment = alignment;
    style.wrap = wrap;
    // The layout's storage is reused by the next label; text() copies the quads into the batch at
    // once, so nothing refers to it later.
    batch_.text(layouter_.layout(text_.atlas(), text, style, box.min(), box.size()), color);
}

// Goes over the components twice: images and texts first, then sliders, drop-downs and scroll
// bars, so a control's parts lie above its background whatever the component order.
void UiRenderer::drawObject(platform::Object& o, const Rect& px, float alpha) {
    const auto* button = o.getComponent<platform::Button>();
    // The button's state changes the images on its own object; texts and child objects keep their
    // colour and size.
    const bool liveButton = button && button->isActiveAndEnabled();
    for (const auto& component : o.components()) {
        if (!component->isActiveAndEnabled())
            continue;
        if (const auto* image = dynamic_cast<const platform::Image*>(component.get())) {
            glm::vec4 color = image->color;
            Rect r = px;
            if (liveButton && !button->interactable) {
                color = disabledLook(color);
            } else if (liveButton && button->isPressed()) {
                color = glm::vec4(glm::vec3(color) * 0.78f, color.w);
                r = shrink(px, 0.96f);
            }
            // A picture nobody sees is neither read nor drawn: a level's chooser holds every
            // level's card off screen, and reading one costs far more than drawing it.
            if (!image->sprite.empty() && !batch_.shows(r))
                continue;
            const float radius = image->cornerRadius * scale_ * objectScale_;
            // Without a sprite, or when the cache returns 0, the image is drawn as a plain
            // coloured rectangle.
            const GLuint picture =
                image->sprite.empty() ? 0 : pictures_.texture(*assets_, image->sprite);
            if (picture)
                batch_.picture(r, picture, faded(color, alpha), radius);
            else
                batch_.rect(r, faded(color, alpha), radius,
                            image->outlineWidth * scale_ * objectScale_,
                            faded(image->outlineColor, alpha));
        } else if (const auto* text = dynamic_cast<const platform::Text*>(component.get())) {
            drawLabel(text->text, px, text->fontSize, text->bold, text->alignment,
                      faded(text->color, alpha));
        }
    }
    for (const auto& component : o.components()) {
        if (!component->isActiveAndEnabled())
            continue;
        if (const auto* slider = dynamic_cast<const platform::Slider*>(component.get())) {
            const float t = slider->normalizedValue();
            const float cy = px.y + px.h * 0.5f;
            // At a height of 20 pixels the track is 6 and the handle 18. At 8 the track is held at
            // 4 and the handle, which would be 8.8, is limited to the height of 8.
            const float trackH = std::max(4.0f, px.h * 0.3f);
            const float handleD = std::min(px.h, std::max(trackH * 2.2f, px.h * 0.9f));
            auto look = [&](glm::vec4 c) {
                return faded(slider->interactable ? c : disabledLook(c), alpha);
            };
            batch_.rect({px.x, cy - trackH * 0.5f, px.w, trackH}, look(slider->trackColor),
                        trackH * 0.5f);
            batch_.rect({px.x, cy - trackH * 0.5f, px.w * t, trackH}, look(slider->fillColor),
                        trackH * 0.5f);
            glm::vec4 handle = slider->handleColor;
            if (slider->pressed())
                handle = glm::vec4(glm::vec3(handle) * 0.85f, handle.w);
            // The handle's centre travels the full width, so at either end half of it reaches past
            // the rectangle.
            batch_.rect({px.x + px.w * t - handleD * 0.5f, cy - handleD * 0.5f, handleD, handleD},
                        look(handle), handleD * 0.5f, std::max(1.0f, handleD * 0.06f),
                        look({0.0f, 0.0f, 0.0f, 0.3f}));
        } else if (auto* dropdown = dynamic_cast<platform::Dropdown*>(component.get())) {
            const glm::vec4 color = faded(
                dropdown->interactable ? dropdown->textColor : disabledLook(dropdown->textColor),
                alpha);
            // The arrow takes a square at the right end and the text what is left: in 200 by 30
            // pixels the pad is 9, the text 161 wide, and the arrow starts at 170.
            const float pad = px.h * 0.3f;
            drawLabel(dropdown->selectedText(),
                      {px.x + pad, px.y, std::max(0.0f, px.w - pad - px.h), px.h},
                      dropdown->fontSize, false, platform::TextAlignment::MiddleLeft, color, false);
            drawLabel(dropdown->isOpen() ? "\u25B2" : "\u25BC",
                      {px.x + px.w - px.h, px.y, px.h, px.h}, dropdown->fontSize * 0.6f, false,
                      platform::TextAlignment::MiddleCenter, color, false);
            // The scales are stored with the entry because other objects and canvases will have
            // changed them by the time the list is drawn.
            if (dropdown->isOpen())
                openLists_.push_back({dropdown, alpha, scale_, objectScale_});
        } else if (const auto* bar = dynamic_cast<const platform::Scrollbar*>(component.get())) {
            // A bar with no image on its object gets a faint track of its own.
            if (!o.getComponent<platform::Image>())
                batch_.rect(px, faded({0.0f, 0.0f, 0.0f, 0.25f}, alpha),
                            std::min(px.w, px.h) * 0.5f);
            const Rect h = scaled(bar->handleRect(), scale_);
            const glm::vec4 c = bar->pressed() ? glm::vec4(0.70f, 0.72f, 0.76f, 1.0f)
                                               : glm::vec4(0.86f, 0.87f, 0.90f, 1.0f);
            batch_.rect(shrink(h, 0.96f), faded(c, alpha), std::min(h.w, h.h) * 0.5f);
        }
    }
}

void UiRenderer::drawOpenList(const OpenList& list) {
    scale_ = list.scale;
    objectScale_ = list.objectScale;
    const platform::Dropdown& d = *list.dropdown;
    const auto* image = d.object().getComponent<platform::Image>();
    const glm::vec4 background = image ? image->color : glm::vec4(1.0f);
    const int n = static_cast<int>(d.options.size());
    // With no options the last row would be asked for at index -1.
    if (n == 0)
        return;
    const Rect first = scaled(d.optionRect(0), scale_);
    const Rect last = scaled(d.optionRect(n - 1), scale_);
    // The first row is the top one, so the frame runs from the bottom of the last to the top of
    // the first: rows 30 high at y 90 and y 30 give a frame at 30, 90 high.
    const Rect frame{first.x, last.y, first.w, first.y + first.h - last.y};
    // The shadow lies 2 pixels right and 4 down, and goes first so that the frame covers most of
    // it.
    batch_.rect({frame.x + 2, frame.y - 4, frame.w, frame.h}, faded({0, 0, 0, 0.25f}, list.alpha),
                6.0f);
    batch_.rect(frame, faded(background, list.alpha), 4.0f, 1.0f,
                faded({0, 0, 0, 0.35f}, list.alpha));
    for (int i = 0; i < n; ++i) {
        const Rect row = scaled(d.optionRect(i), scale_);
        // The mark for the chosen option goes in before its label, which keeps the text on top.
        if (i == d.value())
            batch_.rect(shrink(row, 0.97f), faded({0.25f, 0.55f, 1.0f, 0.25f}, list.alpha), 3.0f);
        const float pad = row.h * 0.3f;
        drawLabel(d.options[static_cast<std::size_t>(i)],
                  {row.x + pad, row.y, row.w - pad * 2, row.h}, d.fontSize, false,
                  platform::TextAlignment::MiddleLeft, faded(d.textColor, list.alpha), false);
    }
}

} // namespace tapstop::frontend
