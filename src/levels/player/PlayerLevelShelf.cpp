/*
 * Turns a folder of level files into registered scenes and a list of cards. load reads each file,
 * registers a scene for the playable ones and hands all levels, broken ones included, to publish.
 * publish stores them as JSON under kShelfConfig in the asset library, and cards reads that entry
 * back, so the library is the only state the two share.
 */
#include "levels/player/PlayerLevelShelf.h"

#include <filesystem>

#include "levels/player/PlayerLevel.h"
#include "levels/player/PlayerLevelScene.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneManager.h"

namespace PlayerLevelShelf {

namespace {
// A picture belongs to the content it shows: an edited file gets a picture of its own.
std::string pictureOf(const PlayerLevel& level) {
    // Bridge.json with a hash starting 0123456789ab gives Bridge.0123456789ab.png in the same
    // folder.
    const std::filesystem::path file(level.file);
    return (file.parent_path() / (file.stem().string() + "." + level.hash.substr(0, 12) + ".png"))
        .string();
}
} // namespace

void load(platform::Engine& engine, const std::string& folder) {
    std::vector<PlayerLevel> levels;
    platform::AssetLibrary& assets = engine.assets();
    for (const std::string& file : playerLevelFiles(folder)) {
        PlayerLevel level = readPlayerLevelFile(file, assets, engine.scenes().registry());
        // The scene's loader keeps copies of the data and name, since level is moved away below
        // and the list ends with this function. It holds assets by reference, so the library must
        // outlive the registered scenes.
        if (!level.playable())
            platform::Log::warning(level.describe(level.problems.front()));
        else
            engine.scenes().registerScene(
                level.sceneName,
                [data = level.data, name = level.sceneName, &assets] {
                    return playerLevelScene(data, name, assets);
                },
                file);
        levels.push_back(std::move(level));
    }
    publish(assets, levels);
}

void publish(platform::AssetLibrary& assets, const std::vector<PlayerLevel>& levels) {
    nlohmann::json list = nlohmann::json::array();
    for (const PlayerLevel& level : levels) {
        const std::string title = level.data.title.empty()
                                      ? std::filesystem::path(level.file).stem().string()
                                      : level.data.title;
        // Scene and problem exclude each other: a playable level has a scene name and no problem,
        // any other has an empty scene and its first problem's message.
        list.push_back({{"scene", level.playable() ? level.sceneName : ""},
                        {"title", title},
                        {"picture", level.hash.empty() ? "" : pictureOf(level)},
                        {"threshold", level.data.threshold},
                        {"problem", level.playable() ? "" : level.problems.front().message}});
    }
    assets.addConfig(kShelfConfig, std::move(list));
}

std::vector<PlayerLevelCard> cards(const platform::AssetLibrary& assets) {
    std::vector<PlayerLevelCard> cards;
    nlohmann::json list;
    // A platform::Error from the lookup counts as an empty shelf. The entries are read outside the
    // try, so a missing key still throws.
    try {
        list = assets.config(kShelfConfig);
    } catch (const platform::Error&) {
        return cards;
    }
    for (const nlohmann::json& c : list)
        cards.push_back({c.at("scene").get<std::string>(), c.at("title").get<std::string>(),
                         c.at("picture").get<std::string>(), c.at("threshold").get<int>(),
                         c.at("problem").get<std::string>()});
    return cards;
}

// Unplayable levels all carry an empty scene name, so an empty search must match nothing. The
// pointer refers into the caller's vector and lasts only as long as its elements stay put.
const PlayerLevelCard* find(const std::vector<PlayerLevelCard>& cards, const std::string& scene) {
    for (const PlayerLevelCard& c : cards)
        if (!scene.empty() && c.scene == scene)
            return &c;
    return nullptr;
}

} // namespace PlayerLevelShelf
