#pragma once

#include <string>

#include "platform/scene/FieldTable.h"
#include "platform/scene/Prefab.h"

// A vehicle template of a scene; the game controller makes one pool for each active entry.
struct ObjectOnLevel {
    bool active = false;
    // The template the pool copies: a vehicle carrying a Vehicle::Engine.
    platform::PrefabRef obj;
    // The pool's name, also its holder object's name; "Ambulance" and "Police" mark emergency
    // vehicles.
    std::string name;
};

template <> struct platform::RecordFields<ObjectOnLevel> {
    static void describe(platform::FieldTable<ObjectOnLevel>& t);
};
