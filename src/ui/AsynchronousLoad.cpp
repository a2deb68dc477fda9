/*
 * Follows one background scene load from a name to its end, as a routine resumed once a frame.
 * startLoad begins the load and swaps in the fallback level when that throws; backToMenu takes
 * over when no load could be started, or when one finished without replacing the scene. Success
 * has no branch of its own, since the arriving scene takes the routine away while it waits.
 */
#include "ui/AsynchronousLoad.h"

#include <algorithm>
#include <memory>

#include "common/GameEvents.h"
#include "levels/LevelController.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/scene/SceneLoad.h"
#include "platform/scene/SceneManager.h"

namespace SceneNames {
// Without a catalogue, index 2 gives "Level_03". The zero is fixed text, not padding, so index 9
// gives "Level_010".
std::string levelScene(const LevelController* levels, int catalogueIndex) {
    if (levels && catalogueIndex >= 0 &&
        catalogueIndex < static_cast<int>(levels->levelInfos.size()))
        return levels->levelInfos[static_cast<std::size_t>(catalogueIndex)].Name;
    return "Level_0" + std::to_string(catalogueIndex + 1);
}
} // namespace SceneNames

// A progress of 0.45 fills half the bar; 0.95 would give about 1.06 and is held at 1.
float loadingBarFill(float progress) {
    return std::clamp(progress / 0.9f, 0.0f, 1.0f);
}

namespace {
// The engine's load, or the fallback level's when the scene cannot even start; nullptr when
// neither can.
std::shared_ptr<platform::SceneLoad> startLoad(platform::Engine& engine, std::string& scene) {
    try {
        return engine.scenes().loadSceneAsync(scene);
    } catch (const platform::Error& e) {
        if (scene == SceneNames::kFallbackLevel) {
            platform::Log::error(std::string("Cannot load the fallback level: ") + e.what());
            return nullptr;
        }
        platform::Log::error(std::string(e.what()) + "; loading " + SceneNames::kFallbackLevel +
                             " instead");
    }
    // `scene` is the caller's own string, so its trace events and messages name the level that is
    // really loading. The retry goes one level deep at most: a second failure finds the fallback
    // name above and returns nullptr.
    scene = SceneNames::kFallbackLevel;
    return startLoad(engine, scene);
}

void backToMenu(platform::Engine& engine, const std::string& scene) {
    platform::Log::error("Loading '" + scene + "' failed; back to the main menu");
    // A menu that cannot load either is logged here, so the exception does not leave the routine.
    try {
        engine.scenes().loadScene(SceneNames::kMainMenu);
    } catch (const platform::Error& e) {
        platform::Log::error(e.what());
    }
}
} // namespace

// `scene` is taken by value because the routine lives on after the call returns; a reference could
// dangle after the first wait. `engine` and `bar` are not copied and must outlive it.
platform::Routine AsynchronousLoad(platform::Engine& engine, std::string scene,
                                   platform::Transform* bar) {
    co_await platform::NextFrame{};
    const std::shared_ptr<platform::SceneLoad> load = startLoad(engine, scene);
    if (!load) {
        backToMenu(engine, scene);
        co_return;
    }
    while (!load->isDone()) {
        const float progress = loadingBarFill(load->progress());
        if (bar)
            bar->setLocalScale({progress, 1.0f, 1.0f});
        if (GameEvents::listening(engine))
            GameEvents::emit(engine, "load", {{"scene", scene}, {"progress", progress}});
        co_await platform::NextFrame{};
    }
    // Still running after the load is done: no scene came of it.
    backToMenu(engine, scene);
}
