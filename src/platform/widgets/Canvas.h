#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"
#include "platform/widgets/Rect.h"

namespace platform {

class Dropdown;
class Interactive;
class Object;
struct Touch;

// The root of an interface: lays its widget objects out in a reference resolution scaled to
// the screen, and turns the frame's touches into presses, drags and clicks of its widgets.
// An upright screen (taller than wide) has a reference of its own, so that a phone held
// upright lays the interface out for its shape instead of shrinking the landscape one.
// Widgets are drawn and hit-tested in scene order (later on top); an open drop-down list is
// above everything. Canvases stack by sortOrder, ties in scene order.
class Canvas : public Component {
public:
    static constexpr float kDefaultReferenceWidth = 1280.0f;
    static constexpr float kDefaultReferenceHeight = 720.0f;
    static constexpr float kDefaultPortraitReferenceWidth = 810.0f;
    static constexpr float kDefaultPortraitReferenceHeight = 1440.0f;

    float referenceWidth = kDefaultReferenceWidth;
    float referenceHeight = kDefaultReferenceHeight;
    float portraitReferenceWidth = kDefaultPortraitReferenceWidth;
    float portraitReferenceHeight = kDefaultPortraitReferenceHeight;
    int sortOrder = 0;

    static void describe(FieldTable<Canvas>& t);

    // Whether a screen of this size in pixels is upright: taller than it is wide.
    static bool isPortrait(glm::vec2 screen) { return screen.y > screen.x; }
    // Pixels per reference unit on a screen of this size in pixels: the reference resolution
    // fitted inside the screen (the smaller of the two ratios), so that a layout made for it
    // shows whole at any aspect.
    static float scaleFactor(glm::vec2 screen, glm::vec2 reference);
    // The same for a canvas with the default references, landscape or upright by the screen.
    static float scaleFactor(glm::vec2 screen);
    // The reference resolution this canvas lays out in on a screen of this shape.
    glm::vec2 reference(glm::vec2 screen) const;
    // Pixels per reference unit of this canvas on a screen of this size.
    float scale(glm::vec2 screen) const { return scaleFactor(screen, reference(screen)); }
    // The canvas in reference units: the reference resolution widened or heightened to the
    // screen's aspect. Anchored widgets keep to the corners and edges of this rect.
    glm::vec2 canvasSize(glm::vec2 screen) const;
    // The engine's screen in pixels.
    glm::vec2 screenSize() const;
    // A screen pixel (origin bottom left) in this canvas's reference units.
    glm::vec2 screenToCanvas(glm::vec2 pixel) const;

    // The topmost live widget object under a screen pixel that takes touches: an open drop-down
    // (over its list), else in reverse draw order a button, slider, drop-down, scroll bar or
    // scroll view, or an open dialog's panel (a raycast-target widget not faded out to nothing).
    // Skips inactive objects, subtrees under a CanvasGroup that does not block raycasts, and
    // scroll-view content outside its viewport. Or nullptr.
    Object* hitTest(glm::vec2 screenPixel) const;
    // Whether a touch at this screen pixel lands on a widget of any live canvas of the scene, so
    // that what lies behind the interface should leave it alone.
    static bool interfaceAt(const Scene& scene, glm::vec2 screenPixel);
    // The scene's live canvases into `out` (cleared first), in drawing order: by sort order, and
    // in scene order among equals. Touch handling and the interface's drawing share it.
    static void liveCanvases(Scene& scene, std::vector<Canvas*>& out);

    // Handles the frame's touches for every live canvas of the scene (the first canvas to run
    // this frame does it for all, so the topmost widget across canvases wins).
    void onUpdate() override;
    // A canvas that appears during a frame leaves that frame's touches to the others.
    void onEnable() override;
    // Cancels the presses in progress on its widgets.
    void onDisable() override;

    // Engine side (Interactive): forgets a press and tells the widget it was cancelled.
    void cancelPress(Interactive& target);

private:
    struct Candidate {
        Object* object;
        Rect rect;
        bool clipped;
        Rect clip;
    };
    struct OpenList {
        Dropdown* dropdown;
        bool blocked;
    };
    struct Clip {
        const Object* content;
        Rect rect;
    };
    // What a touch may land on, in drawing order; kept between touches, so lists are reused.
    struct Targets {
        const Canvas* canvas = nullptr;
        std::vector<Candidate> widgets;
        std::vector<OpenList> openLists;
        std::vector<Clip> clips;
    };
    struct Hit {
        Canvas* canvas = nullptr;
        Object* object = nullptr;
    };

    void collect(Targets& out) const;
    static Object* openListAt(const Targets& targets, glm::vec2 canvasPoint);
    static Object* widgetAt(const Targets& targets, glm::vec2 canvasPoint);
    static Hit topHit(const std::vector<Targets>& all, glm::vec2 pixel);
    static void collectAll(const std::vector<Canvas*>& canvases, std::vector<Targets>& all);
    static Interactive* pressTargetFor(Object& hit, const Object& canvasObject);
    static void touchBegan(const std::vector<Canvas*>& canvases, std::vector<Targets>& all,
                           const Touch& touch);
    static void touchFinished(const std::vector<Canvas*>& canvases, std::vector<Targets>& all,
                              const Touch& touch, bool cancelled);
    Interactive* takePress(int fingerId);
    // Marks the widget as no longer pressed; the caller has already dropped it from presses_.
    static void forgetPress(Interactive& target);

    std::vector<Interactive*> presses_;
    std::int64_t handledFrame_ = -1;
    // Kept for the next touch: the canvases this one handled a frame's touches for, what they
    // showed, and what a hit test found.
    std::vector<Canvas*> canvases_;
    std::vector<Targets> targets_;
    mutable Targets hitTargets_;
};

} // namespace platform
