#pragma once

#include <string>

#include "game/LevelScene.h"
#include "platform/scene/SceneManager.h"
#include "ui/MainMenuGUI.h"

namespace tapstop::test {

// The game's own menu scene with the level scenes registered as the game does, except the last
// level, which stands for a level whose scene is not in the build yet.
class MenuWorld : public LevelWorld {
public:
    static constexpr char kMissingLevel[] = "Level_07";

    MenuWorld() {
        auto& scenes = engine->scenes();
        scenes.registerScene("MainMenu");
        for (int i = 1; i <= 6; ++i)
            scenes.registerScene("Level_0" + std::to_string(i));
    }
    // Builds the menu and runs its first frame.
    void openMenu() {
        engine->activateScene(engine->scenes().build("MainMenu"));
        step();
    }
    // Steps until the active scene is `name` (the worker thread prepares it meanwhile).
    bool stepUntilScene(const std::string& name, int maxFrames = 200000) {
        for (int i = 0; i < maxFrames && engine->scene().name() != name; ++i)
            step();
        return engine->scene().name() == name;
    }
    MainMenuGUI& menu() { return *find("Menu")->getComponent<MainMenuGUI>(); }
};

} // namespace tapstop::test
