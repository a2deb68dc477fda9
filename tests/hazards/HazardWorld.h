#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "game/LevelScene.h"
#include "hazards/Chicken.h"
#include "hazards/Railroad.h"
#include "platform/core/Engine.h"
#include "platform/scene/AssetLibrary.h"

namespace tapstop::test {

// A fixture scene of tests/data/scenes, to adjust before loading.
inline json hazardFixture(const std::string& name) {
    return platform::AssetLibrary::readJson(std::string(TAPSTOP_SOURCE_DIR) +
                                            "/tests/data/scenes/" + name + ".json");
}

// A LevelWorld that loads the hazard fixtures and reads what the crossings did.
class HazardWorld : public LevelWorld {
public:
    using LevelWorld::LevelWorld;

    platform::Scene& loadFixture(const json& scene) { return loadJson(scene, "Hazards"); }

    Chicken& chicken(const std::string& name = "Crossing") {
        return *find(name)->getComponent<Chicken>();
    }
    Railroad& railroad(const std::string& name = "Railway") {
        return *find(name)->getComponent<Railroad>();
    }
    double gameTime() const { return engine->time().timeSinceLevelLoad(); }
};

// The "event" fields of the trace events of one kind, in order.
inline std::vector<std::string> hazardEvents(const EventLog& log, const std::string& kind) {
    std::vector<std::string> out;
    for (const json& e : log.of(kind))
        out.push_back(e["event"]);
    return out;
}

} // namespace tapstop::test
