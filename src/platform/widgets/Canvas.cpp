/*
 * Scales a canvas to the screen and routes touches to the widgets on it. Once per frame the first
 * live canvas to update handles the touches for all of them: liveCanvases() sorts them, collect()
 * flattens each object tree into targets, and topHit() searches those from last to first. A touch
 * that begins on an Interactive is recorded in that canvas's presses_ and in the widget's own
 * pressCanvas_ and pressFinger_, and these two records must change together. Later moves and the
 * end of the touch go to the recorded widget, wherever the finger is by then.
 */
#include "platform/widgets/Canvas.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldCodec.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Dropdown.h"
#include "platform/widgets/Interactive.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Widget.h"

namespace platform {

namespace {
// One qualifying component is enough. The alpha test applies to the Widget case, so an enabled
// Interactive counts even on an object with no visible widget.
bool takesTouches(const Object& o) {
    for (const auto& c : o.components()) {
        if (!c->isActiveAndEnabled())
            continue;
        // A dialog's panel faded out to nothing is closed, though still active.
        if (const auto* w = dynamic_cast<const Widget*>(c.get()); w && w->raycastTarget)
            if (CanvasGroup::effectiveAlpha(o) > 0.0f)
                return true;
        if (dynamic_cast<const Interactive*>(c.get()))
            return true;
    }
    return false;
}
} // namespace

void Canvas::describe(FieldTable<Canvas>& t) {
    t.field("referenceWidth", &Canvas::referenceWidth)
        .field("referenceHeight", &Canvas::referenceHeight)
        .field("portraitReferenceWidth", &Canvas::portraitReferenceWidth)
        .field("portraitReferenceHeight", &Canvas::portraitReferenceHeight)
        .field("sortOrder", &Canvas::sortOrder);
}

// The smaller ratio wins, so the whole reference area fits on the screen. A 2000x1000 screen with
// an 800x500 reference gives min(2.5, 2) = 2, and dividing by it leaves 1000x500 canvas units: the
// full height and some spare width. A size of zero or less gives 1, so callers can divide by the
// result.
float Canvas::scaleFactor(glm::vec2 screen, glm::vec2 reference) {
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
        return 1.0f;
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

float Canvas::scaleFactor(glm::vec2 screen) {
    return isPortrait(screen)
               ? scaleFactor(screen,
                             {kDefaultPortraitReferenceWidth, kDefaultPortraitReferenceHeight})
               : scaleFactor(screen, {kDefaultReferenceWidth, kDefaultReferenceHeight});
}

glm::vec2 Canvas::reference(glm::vec2 screen) const {
    if (isPortrait(screen))
        return {portraitReferenceWidth, portraitReferenceHeight};
    return {referenceWidth, referenceHeight};
}

glm::vec2 Canvas::canvasSize(glm::vec2 screen) const {
    const float s = scale(screen);
    return {screen.x / s, screen.y / s};
}

// A scene without an engine has no screen to ask, so the landscape reference size stands in for
// it.
glm::vec2 Canvas::screenSize() const {
    if (const Engine* e = scene().enginePtr())
        return {static_cast<float>(e->screenWidth()), static_cast<float>(e->screenHeight())};
    return {referenceWidth, referenceHeight};
}

glm::vec2 Canvas::screenToCanvas(glm::vec2 pixel) const {
    return pixel / scale(screenSize());
}

// Walks the tree depth first, parents before children, so later entries lie deeper or further on
// among siblings, and the reverse searches below find them first. The vectors in out are cleared,
// not replaced, to reuse their storage. blocked and clip are passed by value down the recursion: a
// CanvasGroup that blocks covers its whole subtree, no group further down can lift that, and
// siblings are unaffected.
void Canvas::collect(Targets& out) const {
    out.canvas = this;
    out.widgets.clear();
    out.openLists.clear();
    out.clips.clear();
    std::vector<Clip>& clips = out.clips;
    auto visit = [&](auto&& self, Object& o, const RectLayout& layout, bool blocked,
                     const Rect* clip) -> void {
        if (!o.activeInHierarchy() || o.destroyed())
            return;
        if (&o != &object() && o.getComponent<Canvas>())
            return; // a nested canvas is a root of its own
        o.forEachComponent<CanvasGroup>(
            [&](const CanvasGroup& g) { blocked = blocked || (g.enabled() && !g.blocksRaycasts); });
        Rect clipHere;
        // A ScrollRect met earlier in the walk has left its viewport here for its content object.
        // From that object down the clip applies, narrowed by any outer one, so nested scroll
        // areas take touches only where both show. clipHere outlives the recursion below, which
        // keeps the pointer to it valid.
        for (const Clip& c : clips)
            if (c.content == &o) {
                clipHere = clip ? intersect(*clip, c.rect) : c.rect;
                clip = &clipHere;
            }
        if (!blocked && takesTouches(o))
            out.widgets.push_back({&o, layout.rect(), clip != nullptr, clip ? *clip : Rect{}});
        // A blocked list is recorded too: openListAt() passes over it, but touchBegan() still has
        // to find it to close it.
        o.forEachComponent<Dropdown>([&](Dropdown& d) {
            if (d.isActiveAndEnabled() && d.isOpen())
                out.openLists.push_back({&d, blocked});
        });
        // Must come before the children are visited, since the content object looks its clip up
        // when the walk reaches it.
        o.forEachComponent<ScrollRect>([&](const ScrollRect& s) {
            if (s.isActiveAndEnabled() && s.content)
                clips.push_back({s.content, s.viewportRect()});
        });
        for (Transform* c : o.transform().children())
            self(self, c->object(), layout.child(c->object()), blocked, clip);
    };
    visit(visit, object(), RectLayout::root(canvasSize(screenSize())), false, nullptr);
}

Object* Canvas::openListAt(const Targets& targets, glm::vec2 p) {
    for (auto it = targets.openLists.rbegin(); it != targets.openLists.rend(); ++it)
        if (!it->blocked && it->dropdown->listContains(p))
            return &it->dropdown->object();
    return nullptr;
}

Object* Canvas::widgetAt(const Targets& targets, glm::vec2 p) {
    for (auto it = targets.widgets.rbegin(); it != targets.widgets.rend(); ++it)
        if (it->rect.contains(p) && (!it->clipped || it->clip.contains(p)))
            return it->object;
    return nullptr;
}

Object* Canvas::hitTest(glm::vec2 screenPixel) const {
    if (!isActiveAndEnabled())
        return nullptr;
    // hitTargets_ is scratch storage kept between calls; collect() refills it each time, so the
    // result follows the current layout.
    collect(hitTargets_);
    const glm::vec2 p = screenToCanvas(screenPixel);
    if (Object* o = openListAt(hitTargets_, p))
        return o;
    return widgetAt(hitTargets_, p);
}

bool Canvas::interfaceAt(const Scene& scene, glm::vec2 screenPixel) {
    return scene.findObject([&](const Object& o) {
        return o.findComponent<Canvas>(
                   [&](const Canvas& c) { return c.hitTest(screenPixel) != nullptr; }) != nullptr;
    }) != nullptr;
}

// Lists the enabled canvases from lowest to highest sortOrder. The strict comparison keeps equal
// ones in component order: A, B and C with orders 10, 0 and 10 become B, A, C, and topHit(), which
// starts from the end, tries C first.
void Canvas::liveCanvases(Scene& scene, std::vector<Canvas*>& out) {
    out.clear();
    for (Component* c : scene.componentOrder())
        if (auto* canvas = dynamic_cast<Canvas*>(c); canvas && canvas->isActiveAndEnabled())
            out.push_back(canvas);
    // An insertion sort, in place and stable, without the heap buffer of a standard stable
    // sort; there are only a few canvases.
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && out[j - 1]->sortOrder > out[j]->sortOrder; --j)
            std::swap(out[j - 1], out[j]);
}

void Canvas::collectAll(const std::vector<Canvas*>& canvases, std::vector<Targets>& all) {
    if (all.size() < canvases.size())
        all.resize(canvases.size());
    for (std::size_t i = 0; i < canvases.size(); ++i)
        canvases[i]->collect(all[i]);
    // Entries beyond this touch's canvases keep their storage for later touches, empty.
    for (std::size_t i = canvases.size(); i < all.size(); ++i) {
        // A null canvas makes topHit() skip the entry. The lists must be emptied as well, because
        // touchBegan() goes through openLists without looking at the canvas.
        all[i].canvas = nullptr;
        all[i].widgets.clear();
        all[i].openLists.clear();
    }
}

// Two full passes, so an open drop-down list on any canvas wins over the plain widgets of every
// canvas, even one sorted above it.
Canvas::Hit Canvas::topHit(const std::vector<Targets>& all, glm::vec2 pixel) {
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->canvas)
            if (Object* o = openListAt(*it, it->canvas->screenToCanvas(pixel)))
                return {const_cast<Canvas*>(it->canvas), o};
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->canvas)
            if (Object* o = widgetAt(*it, it->canvas->screenToCanvas(pixel)))
                return {const_cast<Canvas*>(it->canvas), o};
    return {};
}

// Climbs from the hit object and takes the nearest enabled Interactive. The canvas object itself
// is still tried before the climb stops, so a press never goes to something outside the canvas.
Interactive* Canvas::pressTargetFor(Object& hit, const Object& canvasObject) {
    // A touch on an icon or label inside a button presses the button.
    for (Object* o = &hit; o; o = o->parent()) {
        if (Interactive* i = o->findComponent<Interactive>(
                [](const Interactive& candidate) { return candidate.isActiveAndEnabled(); }))
            return i;
        if (o == &canvasObject)
            break;
    }
    return nullptr;
}

Interactive* Canvas::takePress(int fingerId) {
    for (auto it = presses_.begin(); it != presses_.end(); ++it)
        if ((*it)->pressFinger_ == fingerId) {
            Interactive* target = *it;
            // Both records of the press are cleared before the caller notifies the widget, so a
            // handler that disables this canvas does not get the same press cancelled a second
            // time.
            presses_.erase(it);
            forgetPress(*target);
            return target;
        }
    return nullptr;
}

void Canvas::touchBegan(const std::vector<Canvas*>& canvases, std::vector<Targets>& all,
                        const Touch& touch) {
    // The same finger lifted and put down again between two frames: the old touch is over.
    touchFinished(canvases, all, touch, true);
    collectAll(canvases, all);
    const Hit top = topHit(all, touch.position);
    // An open list closes at a touch anywhere but on its own drop-down, and takes that touch.
    bool closedList = false;
    for (const Targets& t : all)
        for (const OpenList& l : t.openLists)
            if (top.object != &l.dropdown->object()) {
                l.dropdown->close();
                closedList = true;
            }
    if (closedList || !top.object)
        return;
    Interactive* target = pressTargetFor(*top.object, top.canvas->object());
    // A widget already held by another finger keeps that first press. One that cannot interact
    // still swallows the touch; it is not passed on to a parent.
    if (!target || target->pressed() || !target->canInteract())
        return;
    // The press is recorded before the widget hears of it, so a cancelPress() made from its
    // touchBegan() finds the entry.
    target->pressCanvas_ = top.canvas;
    target->pressFinger_ = touch.fingerId;
    top.canvas->presses_.push_back(target);
    target->touchBegan(top.canvas->screenToCanvas(touch.position));
}

void Canvas::touchFinished(const std::vector<Canvas*>& canvases, std::vector<Targets>& all,
                           const Touch& touch, bool cancelled) {
    for (Canvas* c : canvases) {
        Interactive* target = c->takePress(touch.fingerId);
        if (!target)
            continue;
        if (cancelled) {
            target->touchCancelled();
            continue;
        }
        // Collected again at release, as the layout may have changed since the press. The release
        // counts as over the widget only if a new hit test leads back to it: lifting on a button's
        // label does, lifting on a panel that now covers the button does not.
        collectAll(canvases, all);
        const Hit top = topHit(all, touch.position);
        const bool over = top.object && pressTargetFor(*top.object, top.canvas->object()) == target;
        target->touchEnded(c->screenToCanvas(touch.position), over);
    }
}

void Canvas::onUpdate() {
    Engine& e = engine();
    const std::vector<Touch>& touches = e.input().touches();
    const bool anyChange = std::any_of(touches.begin(), touches.end(), [](const Touch& t) {
        return t.phase != TouchPhase::Stationary;
    });
    // Stationary touches need no work, and a canvas already marked for this frame had its touches
    // handled by another one's update.
    if (!anyChange || handledFrame_ == e.time().frameCount())
        return;
    std::vector<Canvas*>& canvases = canvases_;
    liveCanvases(scene(), canvases);
    std::vector<Targets>& all = targets_;
    for (Canvas* c : canvases)
        c->handledFrame_ = e.time().frameCount();
    for (const Touch& t : touches) {
        switch (t.phase) {
        case TouchPhase::Began:
            touchBegan(canvases, all, t);
            break;
        case TouchPhase::Moved:
            // Loops over a copy, because touchMoved() may end presses and change presses_. The
            // checks on both fields then skip a widget whose press has ended since the copy was
            // made.
            for (Canvas* c : canvases)
                for (Interactive* target : std::vector<Interactive*>(c->presses_))
                    if (target->pressFinger_ == t.fingerId && target->pressCanvas_ == c)
                        target->touchMoved(c->screenToCanvas(t.position));
            break;
        case TouchPhase::Ended:
            touchFinished(canvases, all, t, false);
            break;
        case TouchPhase::Cancelled:
            touchFinished(canvases, all, t, true);
            break;
        case TouchPhase::Stationary:
            break;
        }
    }
}

void Canvas::onEnable() {
    // Marks the current frame as handled, so a canvas enabled by a click in frame 50 does not
    // process that frame's touches again in its own update; it starts with frame 51.
    handledFrame_ = engine().time().frameCount();
}

void Canvas::onDisable() {
    // Latest press first; re-read each time, as a cancelled widget may end other presses.
    while (!presses_.empty())
        cancelPress(*presses_.back());
}

void Canvas::cancelPress(Interactive& target) {
    auto it = std::find(presses_.begin(), presses_.end(), &target);
    if (it == presses_.end())
        return;
    // Removed before touchCancelled() runs, so the loop in onDisable() gets shorter with each call
    // and a nested cancel of the same widget returns early.
    presses_.erase(it);
    forgetPress(target);
    target.touchCancelled();
}

void Canvas::forgetPress(Interactive& target) {
    target.pressCanvas_ = nullptr;
    target.pressFinger_ = -1;
}

} // namespace platform
