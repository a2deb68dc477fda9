#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/core/Event.h"
#include "platform/scene/EventBinding.h"
#include "platform/scene/FieldTable.h"
#include "platform/widgets/Interactive.h"
#include "platform/widgets/Rect.h"

namespace platform {

// A choice among text options. Sits on an object with an Image and shows options[value] as its
// label. A click opens the list below it, one row per option, each row as tall and wide as the
// drop-down; a click on a row selects it and closes the list; a touch anywhere else closes it.
class Dropdown : public Interactive {
public:
    std::vector<std::string> options;
    bool interactable = true;
    // Operations called with the new index (an int) on every change, before the listeners.
    std::vector<EventBinding> onValueChanged;
    glm::vec4 textColor{0.0f, 0.0f, 0.0f, 1.0f};
    float fontSize = 32.0f; // reference units

    static void describe(FieldTable<Dropdown>& t);

    int value() const { return value_; }
    // Clamps to the options (0 when there are none) and raises the change event only when
    // that changes the value.
    void setValue(int value);
    void setValueWithoutNotify(int value);
    // The label: options[value], or empty when there are no options.
    const std::string& selectedText() const;

    bool isOpen() const { return open_; }
    // Opens only while live and interactable.
    void open();
    void close() { open_ = false; }
    // Row `index` of the list on the canvas (reference units), under the drop-down.
    Rect optionRect(int index) const;
    // The row of the open list under a canvas point, or -1.
    int optionAt(glm::vec2 canvasPoint) const;
    bool listContains(glm::vec2 canvasPoint) const { return optionAt(canvasPoint) >= 0; }

    SubscriptionId addListener(std::function<void(int)> listener) {
        return changed_.subscribe(std::move(listener));
    }
    void removeListener(SubscriptionId id) { changed_.unsubscribe(id); }

    void onCreate() override;
    // Closes the list, and drops a press in progress.
    void onDisable() override;

protected:
    bool interactableSelf() const override { return interactable; }
    void touchBegan(glm::vec2 point) override;
    void touchEnded(glm::vec2 point, bool overSelf) override;
    void touchCancelled() override { pressedRow_ = -1; }

private:
    int constrain(int v) const;

    int value_ = 0;
    bool open_ = false;
    int pressedRow_ = -1;
    Event<int> changed_;
};

} // namespace platform
