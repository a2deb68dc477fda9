/*
 * Ties each widget class to the string by which a ComponentRegistry knows it, in one pass over the
 * registry the caller passes in.
 */
#include "platform/widgets/WidgetComponents.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Dropdown.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Scrollbar.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/TextMesh.h"

namespace platform {

void registerWidgetComponents(ComponentRegistry& registry) {
    // The template argument picks the C++ type and the string is the name looked up in scene data.
    // A class can therefore be renamed freely, while changing a string breaks the scenes that use
    // it.
    registry.add<Canvas>("Canvas");
    registry.add<RectTransform>("RectTransform");
    registry.add<CanvasGroup>("CanvasGroup");
    registry.add<Image>("Image");
    registry.add<Text>("Text");
    registry.add<Button>("Button");
    registry.add<Slider>("Slider");
    registry.add<Dropdown>("Dropdown");
    registry.add<Scrollbar>("Scrollbar");
    registry.add<ScrollRect>("ScrollRect");
    registry.add<TextMesh>("TextMesh");
}

} // namespace platform
