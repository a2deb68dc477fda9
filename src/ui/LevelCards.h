#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/Prefab.h"

class LevelCatalogue;

namespace platform {
class Object;
}

// Fills a level carousel's container with one card per catalogue level at creation, so the
// menus show whatever levels the catalogue lists. Each copy of `card` is named after its level
// and placed `step` reference units after the one before; its "Frame/Picture" shows the level's
// picture, "Frame/Number/Label" its number and "Frame/Title/Label" its title. The container
// grows to hold them all. The carousel's own behaviours read the cards from their first frame.
class LevelCards : public platform::Behaviour {
public:
    platform::PrefabRef card;
    float step = 460.0f;

    static void describe(platform::FieldTable<LevelCards>& t);

    void onCreate() override;

private:
    void fill(const LevelCatalogue& catalogue);
};
