#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

// A list of the scene's materials, by name, kept with the scene for tools; nothing reads it while
// the game runs.
class Environment : public platform::Behaviour {
public:
    std::vector<std::string> ChangeMaterial;

    static void describe(platform::FieldTable<Environment>& t);
};
