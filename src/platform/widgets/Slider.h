#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/core/Event.h"
#include "platform/scene/EventBinding.h"
#include "platform/scene/FieldTable.h"
#include "platform/widgets/Interactive.h"

namespace platform {

// A horizontal value control over its object's rect: the value maps linearly from the rect's
// left edge (minValue) to its right edge (maxValue). The front end draws the track across the
// rect, the fill up to the value and the handle centred on it. A touch sets the value where it
// is and drags it from there.
class Slider : public Interactive {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    // Operations called with the new value (a float) on every change, before the listeners.
    std::vector<EventBinding> onValueChanged;
    glm::vec4 fillColor{0.25f, 0.60f, 1.00f, 1.0f};
    glm::vec4 handleColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 trackColor{0.20f, 0.20f, 0.20f, 1.0f};

    static void describe(FieldTable<Slider>& t);

    float value() const { return value_; }
    // Clamps to the range (rounding first with wholeNumbers) and raises the change event only
    // when that changes the value. NaN changes nothing.
    void setValue(float value);
    void setValueWithoutNotify(float value);
    // 0 at minValue, 1 at maxValue; 0 when the range is empty.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    SubscriptionId addListener(std::function<void(float)> listener) {
        return changed_.subscribe(std::move(listener));
    }
    void removeListener(SubscriptionId id) { changed_.unsubscribe(id); }

    // Brings a value from data into range, silently.
    void onCreate() override;

protected:
    bool interactableSelf() const override { return interactable; }
    void touchBegan(glm::vec2 point) override { dragTo(point); }
    void touchMoved(glm::vec2 point) override { dragTo(point); }

private:
    float constrain(float v) const;
    void dragTo(glm::vec2 point);

    float value_ = 0.0f;
    Event<float> changed_;
};

} // namespace platform
