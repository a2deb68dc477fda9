/*
 * Clones a card template once per catalogue entry, as children of this object, and fills in
 * whichever parts of each copy it finds. Creation throws without a template, but the parts are
 * optional: a card that lacks one is still named and placed.
 */
#include "ui/LevelCards.h"

#include <exception>
#include <string>

#include "levels/LevelCatalogue.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneManager.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"

namespace {
template <class T> T* componentAt(platform::Object& root, const char* path) {
    platform::Object* o = root.findChild(path);
    return o ? o->getComponent<T>() : nullptr;
}
} // namespace

void LevelCards::describe(platform::FieldTable<LevelCards>& t) {
    t.field("card", &LevelCards::card).field("step", &LevelCards::step);
}

void LevelCards::onCreate() {
    if (!card)
        throw platform::Error("LevelCards: no card template");
    fill(LevelCatalogue::of(engine()));
}

void LevelCards::fill(const LevelCatalogue& catalogue) {
    const auto& levels = catalogue.entries();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelEntry& level = levels[i];
        platform::Object& copy = engine().scenes().instantiate(*card, &object(), true);
        // The lock and best-score functions of the carousel find a card by this name, so it has to
        // stay the catalogue's.
        copy.setName(level.Name);
        // Added to the template's own position: with a step of 460 the third card (i = 2) stands
        // 920 beyond the first.
        if (auto* rect = copy.getComponent<platform::RectTransform>())
            rect->anchoredPosition.x += step * static_cast<float>(i);
        if (auto* picture = componentAt<platform::Image>(copy, "Frame/Picture"))
            picture->sprite = level.picture;
        if (auto* number = componentAt<platform::Text>(copy, "Frame/Number/Label"))
            number->setText(std::to_string(i + 1));
        if (auto* title = componentAt<platform::Text>(copy, "Frame/Title/Label"))
            title->setText(level.title);
    }
    // One whole step per card, so seven cards at 460 make 3220.
    if (auto* rect = object().getComponent<platform::RectTransform>())
        rect->sizeDelta.x = step * static_cast<float>(levels.size());
}
