/*
 * Binds behaviour classes of the game to strings in the component registry, so that scene data can
 * name a component and the registry knows which C++ type is meant. The core, menu, vehicle and
 * hazard types are added here one by one; the presentation and service groups then add theirs to
 * the same registry through their own functions. Each string is a contract with scene data:
 * changing one breaks scenes that still use the old text, while renaming only the C++ class does
 * not.
 */
#include "game/GameComponents.h"

#include "game/GameController.h"
#include "hazards/Chicken.h"
#include "hazards/ChickenTrigger.h"
#include "hazards/Railroad.h"
#include "levels/LevelController.h"
#include "levels/StartPosition.h"
#include "platform/scene/ComponentRegistry.h"
#include "presentation/PresentationComponents.h"
#include "services/ServiceComponents.h"
#include "ui/BestScoreText.h"
#include "ui/CrashReplayButton.h"
#include "ui/DailyChallengeEntry.h"
#include "ui/DebugMode.h"
#include "ui/GUIController.h"
#include "ui/LevelCards.h"
#include "ui/MainMenuBackKey.h"
#include "ui/MainMenuGUI.h"
#include "ui/PauseChooseLevel.h"
#include "ui/PauseGUI.h"
#include "ui/PauseShortcuts.h"
#include "vehicles/Ambulance.h"
#include "vehicles/AvoidCrashFront.h"
#include "vehicles/BrakeLights.h"
#include "vehicles/Car.h"
#include "vehicles/LightSwitch.h"
#include "vehicles/StopAndStart.h"
#include "vehicles/Taxi.h"
#include "vehicles/animationforce.h"

void registerGameComponents(platform::ComponentRegistry& registry) {
    registry.add<GameController>("GameController");
    registry.add<LevelController>("LevelController");
    registry.add<StartPosition>("StartPosition");
    registry.add<GUIController>("GUIController");
    registry.add<BestScoreText>("BestScoreText");
    registry.add<CrashReplayButton>("CrashReplayButton");
    registry.add<PauseGUI>("PauseGUI");
    registry.add<MainMenuGUI>("MainMenuGUI");
    registry.add<MainMenuBackKey>("MainMenuBackKey");
    registry.add<DailyChallengeEntry>("DailyChallengeEntry");
    registry.add<PauseChooseLevel>("PauseChooseLevel");
    registry.add<LevelCards>("LevelCards");
    registry.add<PauseShortcuts>("PauseShortcuts");
    // The strings leave out the Vehicle namespace: scene data says "Engine" or "Car", without the
    // qualifier.
    registry.add<Vehicle::Engine>("Engine");
    registry.add<Vehicle::Car>("Car");
    registry.add<Vehicle::Taxi>("Taxi");
    registry.add<Vehicle::Ambulance>("Ambulance");
    registry.add<StopAndStart>("StopAndStart");
    registry.add<Chicken>("Chicken");
    registry.add<ChickenTrigger>("ChickenTrigger");
    registry.add<Railroad>("Railroad");
    registry.add<AvoidCrashFront>("AvoidCrashFront");
    registry.add<LightSwitch>("LightSwitch");
    registry.add<BrakeLights>("BrakeLights");
    registry.add<animationforce>("animationforce");
    registry.add<DebugMode>("DebugMode");
    registerPresentationComponents(registry);
    registerServiceComponents(registry);
}
