#include "runner/GameSetup.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "game/GameComponents.h"
#include "levels/DailyChallenge.h"
#include "levels/LevelCatalogue.h"
#include "levels/player/PlayerLevelShelf.h"
#include "platform/PlatformComponents.h"
#include "platform/ads/LocalAdvertisement.h"
#include "platform/attribution/AttributionClient.h"
#include "platform/audio/SoundBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Services.h"
#include "platform/prefs/Preferences.h"
#include "platform/push/PushClient.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneManager.h"
#include "platform/social/LocalLeaderboard.h"
#include "runner/Options.h"
#include "ui/MainMenuGUI.h"

namespace tapstop {

namespace {
void registerScenes(platform::Engine& engine) {
    auto& scenes = engine.scenes();
    // Build order: the menu, then the levels; other scene files after them, by name.
    scenes.registerScene("MainMenu");
    for (const LevelEntry& level : LevelCatalogue::of(engine).entries())
        scenes.registerScene(level.Name);
    std::vector<std::string> extra;
    for (const auto& root : engine.assets().roots()) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(root + "/scenes", ec))
            if (entry.path().extension() == ".json")
                extra.push_back(entry.path().stem().string());
    }
    std::sort(extra.begin(), extra.end());
    for (const auto& name : extra)
        scenes.registerScene(name);
}

} // namespace

std::unique_ptr<platform::Engine> makeGameEngine(const Options& options, platform::RealClock* clock,
                                                 std::unique_ptr<platform::SoundBackend> sound) {
    platform::EngineSettings settings;
    settings.clock = clock;
    settings.seed = options.seed;
    // A replay never touches the player's store: it runs on a temporary one.
    if (options.replayFile.empty())
        settings.prefsPath = preferencesFile(options);
    settings.soundBackend = std::move(sound);
    settings.screenWidth = options.width;
    settings.screenHeight = options.height;
    auto engine = std::make_unique<platform::Engine>(std::move(settings));
    // The date the game sees; a replay sets the recorded one instead.
    const double utcNow =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    engine->time().setUtcAtClockZero(utcNow - engine->clock().now());
    platform::registerPlatformComponents(engine->scenes().registry());
    registerGameComponents(engine->scenes().registry());
    registerScenes(*engine);
    PlayerLevelShelf::load(*engine, platform::defaultDataDirectory(options.dataDir) + "/levels");
    // A level prepares in a few milliseconds; waiting for it at a frame's end costs the window
    // nothing visible and makes a run through the menu take the same frames on any machine, so
    // scripted taps land where they were meant and replays stay exact.
    engine->scenes().setLoadsInStepWithFrames(true);
    auto board = std::make_unique<platform::LocalLeaderboard>(*engine);
    // The board's view names a leaderboard after its level, as "Level 01".
    board->setBoardNames([&catalogue = LevelCatalogue::of(*engine)](const std::string& id) {
        for (const LevelEntry& level : catalogue.entries())
            if (!id.empty() && level.leaderboardId == id) {
                std::string name = level.Name;
                std::replace(name.begin(), name.end(), '_', ' ');
                return name;
            }
        return id;
    });
    engine->services().setLeaderboard(std::move(board));
    engine->services().setAdvertisement(std::make_unique<platform::LocalAdvertisement>(*engine));
    engine->services().setPush(std::make_unique<platform::PushClient>());
    engine->services().setAttribution(
        std::make_unique<platform::AttributionClient>(engine->prefs()));
    return engine;
}

void markDailyRun(platform::Preferences& prefs, const std::string& date) {
    if (!date.empty())
        prefs.setString(DailyChallenge::kRunKey,
                        DailyRun{date, DailyChallenge::of(date, prefs).level}.text());
    else if (prefs.hasKey(DailyChallenge::kRunKey))
        prefs.deleteKey(DailyChallenge::kRunKey);
}

std::string preferencesFile(const Options& options) {
    return platform::defaultDataDirectory(options.dataDir) + "/tapstop.sqlite";
}

std::string programCacheFile(const Options& options) {
    return platform::defaultDataDirectory(options.dataDir) + "/programs.cache";
}

std::string startScene(platform::Engine& engine, const Options& options) {
    if (!options.scene.empty())
        return options.scene;
    if (!engine.assets().find("scenes/MainMenu.json").empty())
        return "MainMenu";
    return "Level_01";
}

void announceDebugMode(platform::Engine& engine) {
    for (platform::Component* c : engine.scene().componentOrder())
        if (auto* menu = dynamic_cast<MainMenuGUI*>(c))
            menu->startRoutine(menu->ShowNotify());
}

} // namespace tapstop
