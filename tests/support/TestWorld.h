#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/PlatformComponents.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"

namespace tapstop::test {

// A headless engine on a stepped clock with a fresh preferences file and the silent sound
// backend. Scenes come from small inline JSON descriptions.
class TestWorld {
public:
    explicit TestWorld(std::uint64_t seed = 1, std::string prefsPath = "") {
        platform::EngineSettings settings;
        settings.clock = &clock;
        settings.seed = seed;
        settings.prefsPath = std::move(prefsPath);
        engine = std::make_unique<platform::Engine>(std::move(settings));
        platform::registerPlatformComponents(engine->scenes().registry());
    }

    platform::ComponentRegistry& registry() { return engine->scenes().registry(); }

    // Builds a scene from {"objects": [...]} and makes it the active scene.
    platform::Scene& loadJson(const nlohmann::json& data, const std::string& name = "Test") {
        engine->activateScene(engine->scenes().loader().loadJson(name, data, "<" + name + ">"));
        return engine->scene();
    }
    platform::Scene& load(const std::string& json, const std::string& name = "Test") {
        return loadJson(nlohmann::json::parse(json), name);
    }
    platform::Object* find(const std::string& name) { return engine->scene().find(name); }
    platform::Object* path(const std::string& p) { return engine->scene().findPath(p); }

    // Advances real time by dt and runs one frame, count times.
    void step(int count = 1, double dt = 1.0 / 30.0) {
        for (int i = 0; i < count; ++i) {
            clock.advance(dt);
            engine->frame();
        }
    }
    // Runs frames of dt until at least `seconds` of real time have passed.
    void stepSeconds(double seconds, double dt = 1.0 / 30.0) {
        const double end = clock.now() + seconds - 1e-9;
        while (clock.now() < end)
            step(1, dt);
    }

    platform::SteppedClock clock;
    std::unique_ptr<platform::Engine> engine;
};

} // namespace tapstop::test
