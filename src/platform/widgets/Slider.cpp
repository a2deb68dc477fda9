/*
 * Holds a value between minValue and maxValue and maps it to and from a 0 to 1 fraction of the
 * rect's width. A touch becomes a fraction in dragTo(), a value in setNormalizedValue(), and is
 * constrained and announced in setValue().
 */
#include "platform/widgets/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/FieldCodec.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/ValueChange.h"

namespace platform {

void Slider::describe(FieldTable<Slider>& t) {
    // The value is stored raw here, since the range fields may not be filled in yet; onCreate()
    // constrains it once they are.
    t.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("interactable", &Slider::interactable)
        .property<float>("value", [](Slider& s, float v) { s.value_ = v; })
        .field("onValueChanged", &Slider::onValueChanged)
        .field("fillColor", &Slider::fillColor)
        .field("handleColor", &Slider::handleColor)
        .field("trackColor", &Slider::trackColor)
        .method("setValue", &Slider::setValue)
        .method("setValueWithoutNotify", &Slider::setValueWithoutNotify)
        .method("setNormalizedValue", &Slider::setNormalizedValue);
}

float Slider::constrain(float v) const {
    // The limits may be given in reverse, and std::clamp needs the lower one first.
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    if (wholeNumbers)
        v = std::round(v);
    return std::clamp(v, lo, hi);
}

void Slider::setValue(float value) {
    if (std::isnan(value))
        return;
    notifyChange(value_, constrain(value), onValueChanged, changed_);
}

void Slider::setValueWithoutNotify(float value) {
    if (!std::isnan(value))
        value_ = constrain(value);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue)
        return 0.0f;
    // Also holds for a reversed range: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75, and
    // setNormalizedValue(0.75) leads back to 2.5.
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) {
    if (!std::isnan(t))
        setValue(minValue + std::clamp(t, 0.0f, 1.0f) * (maxValue - minValue));
}

void Slider::onCreate() {
    setValueWithoutNotify(value_);
}

void Slider::dragTo(glm::vec2 point) {
    const Rect r = RectLayout::of(object()).rect();
    // A rect without width has no fraction to compute, so the touch changes nothing.
    if (r.w > 0.0f)
        setNormalizedValue((point.x - r.x) / r.w);
}

} // namespace platform
