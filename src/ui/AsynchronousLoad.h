#pragma once

#include <string>

#include "platform/core/Routine.h"

class LevelController;

namespace platform {
class Engine;
class Transform;
} // namespace platform

// The scenes the menus load and the rule that names a level's scene.
namespace SceneNames {
inline constexpr char kMainMenu[] = "MainMenu";
inline constexpr char kFallbackLevel[] = "Level_01";
// The scene of the level at that catalogue index; outside the catalogue, "Level_0" followed by
// index + 1, which the load then answers with the fallback level when no such scene exists.
std::string levelScene(const LevelController* levels, int catalogueIndex);
} // namespace SceneNames

// The loading bar's width for a load's progress: full at 0.9, where preparing ends.
float loadingBarFill(float progress);

// Loads the scene in the background and drives the loading bar: one frame's wait, then the
// load, and each frame until it is done the bar's scale (p, 1, 1) with p the load's progress over
// 0.9, clamped to 0..1, and a trace event "load" {scene, progress}. The new scene replaces the
// current one the moment it is ready, which ends the routine with its owner.
//
// A scene that cannot be started (not in the build, no data file) falls back to "Level_01"; a
// load that fails even so is logged and the game goes back to the main menu, so the loading
// dialog never stays up with nothing coming.
platform::Routine AsynchronousLoad(platform::Engine& engine, std::string scene,
                                   platform::Transform* bar);
