/*
 * Builds widget objects in code: each helper creates or takes an object, adds components and
 * returns a reference for further setup. buildDialog() combines them into an inactive root with a
 * canvas, a shade and a panel.
 */
#include "platform/widgets/WidgetBuild.h"

#include <utility>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"

namespace platform {

Object& placeWidget(Scene& scene, const char* name, Object& parent, glm::vec2 anchor,
                    glm::vec2 position, glm::vec2 size, glm::vec2 pivot) {
    Object& o = scene.createObject(name, &parent);
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = anchor;
    // Equal anchors span nothing, so sizeDelta becomes the whole size. Centred in a 1000 by 600
    // parent, a 400 by 200 widget has its corner at (300, 200).
    rt.anchorMax = anchor;
    rt.pivot = pivot;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return o;
}

Object& fillWidget(Scene& scene, const char* name, Object& parent) {
    Object& o = scene.createObject(name, &parent);
    // The default anchors and zero sizeDelta already fill the parent.
    o.addComponent<RectTransform>();
    return o;
}

Text& addLabel(Object& o, std::string text, float fontSize, TextAlignment alignment,
               glm::vec4 color, bool bold) {
    auto& t = o.addComponent<Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.alignment = alignment;
    t.color = color;
    t.bold = bold;
    return t;
}

BuiltDialog buildDialog(Scene& scene, const char* name, int sortOrder, glm::vec2 size) {
    Object& root = scene.createObject(name);
    // Comes before any component is added, so they all join an inactive object.
    root.setActive(false);
    root.addComponent<Canvas>().sortOrder = sortOrder;
    fillWidget(scene, "Shade", root).addComponent<Image>().color = DialogColors::kShade;
    Object& panel = placeWidget(scene, "Panel", root, {0.5f, 0.5f}, {0.0f, 0.0f}, size);
    auto& image = panel.addComponent<Image>();
    image.color = DialogColors::kPanel;
    image.cornerRadius = 28.0f;
    image.outlineColor = DialogColors::kAccent;
    image.outlineWidth = 3.0f;
    return {root, panel};
}

} // namespace platform
