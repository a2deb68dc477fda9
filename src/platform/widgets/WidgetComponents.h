#pragma once

namespace platform {

class ComponentRegistry;

// Registers the interface widget types under the names scene files use: Canvas, RectTransform,
// CanvasGroup, Image, Text, Button, Slider, Dropdown, Scrollbar, ScrollRect, TextMesh.
void registerWidgetComponents(ComponentRegistry& registry);

} // namespace platform
