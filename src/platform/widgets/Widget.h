#pragma once

#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {

// Base of the widgets the front end draws over the widget object's rect.
class Widget : public Component {
public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f}; // rgba, 0 to 1
    // Whether touches stop at this passive widget (and go to the nearest button, slider... above
    // it). Only a dialog's panel should say so: while the dialog is open (shown, not faded out to
    // nothing) the touches on it are the interface's, not the world's behind it. Panels, texts and
    // icons are passive and take none; buttons, sliders, drop-downs and scroll views take touches
    // whatever this says.
    bool raycastTarget = false;

    // Fields shared by every widget type; derived tables inherit them.
    static void describe(FieldTable<Widget>& t);
};

} // namespace platform
