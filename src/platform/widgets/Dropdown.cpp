/*
 * Keeps a chosen index and an open flag, and turns touches into opening, closing or choosing.
 * touchBegan notes the row under the finger, and touchEnded selects it only if the touch ends on
 * that same row.
 */
#include "platform/widgets/Dropdown.h"

#include <algorithm>

#include "platform/scene/FieldCodec.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/ValueChange.h"

namespace platform {

void Dropdown::describe(FieldTable<Dropdown>& t) {
    t.field("options", &Dropdown::options)
        .property<int>("value", [](Dropdown& d, int v) { d.value_ = v; })
        .field("interactable", &Dropdown::interactable)
        .field("onValueChanged", &Dropdown::onValueChanged)
        .field("textColor", &Dropdown::textColor)
        .field("fontSize", &Dropdown::fontSize)
        .method("setValue", &Dropdown::setValue)
        .method("setValueWithoutNotify", &Dropdown::setValueWithoutNotify)
        .method("open", &Dropdown::open)
        .method("close", &Dropdown::close);
}

int Dropdown::constrain(int v) const {
    // With no options the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (options.empty())
        return 0;
    return std::clamp(v, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::setValue(int value) {
    notifyChange(value_, constrain(value), onValueChanged, changed_);
}

void Dropdown::setValueWithoutNotify(int value) {
    value_ = constrain(value);
}

// The range is checked again here because options is public and may shrink after value_ was set.
const std::string& Dropdown::selectedText() const {
    static const std::string kNone;
    const auto i = static_cast<std::size_t>(value_);
    return value_ >= 0 && i < options.size() ? options[i] : kNone;
}

void Dropdown::open() {
    if (isActiveAndEnabled() && interactable)
        open_ = true;
}

Rect Dropdown::optionRect(int index) const {
    const Rect r = RectLayout::of(object()).rect();
    // Rows go downwards: for a drop-down at y 300 and 40 high, row 0 starts at 260 and row 2 at
    // 180.
    return {r.x, r.y - static_cast<float>(index + 1) * r.h, r.w, r.h};
}

int Dropdown::optionAt(glm::vec2 p) const {
    if (!open_)
        return -1;
    // Neighbouring rows share an edge, and a point on it goes to the upper row.
    for (int i = 0; i < static_cast<int>(options.size()); ++i)
        if (optionRect(i).contains(p))
            return i;
    return -1;
}

void Dropdown::onCreate() {
    // The described value property stores its number unclamped; this brings it into range without
    // a change event.
    setValueWithoutNotify(value_);
}

void Dropdown::onDisable() {
    open_ = false;
    Interactive::onDisable();
}

void Dropdown::touchBegan(glm::vec2 point) {
    pressedRow_ = optionAt(point);
}

void Dropdown::touchEnded(glm::vec2 point, bool overSelf) {
    const int row = pressedRow_;
    pressedRow_ = -1;
    if (!overSelf || !canInteract())
        return;
    if (row >= 0) {
        if (optionAt(point) == row) {
            // Closed before the value is set, so listeners find the list already shut.
            close();
            setValue(row);
        }
        return;
    }
    if (open_)
        close();
    else
        open();
}

} // namespace platform
