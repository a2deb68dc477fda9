/*
 * Turns a level's first seconds of play into its card picture, driven by one call per frame whose
 * state is the last scene seen and whether that scene is finished with.
 */
#include "PlayerLevelPicture.h"

#include <filesystem>

#include "frontend/Mipmaps.h"
#include "frontend/Screenshot.h"
#include "levels/player/PlayerLevel.h"
#include "levels/player/PlayerLevelShelf.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace tapstop {

void PlayerLevelPicture::afterFrame(platform::Engine& engine, const WorldPicture& world) {
    const std::string& scene = engine.scene().name();
    if (scene != scene_) {
        // A change of scene rearms the capture; other scenes start out done.
        scene_ = scene;
        done_ = !isPlayerLevelScene(scene);
    }
    if (done_ || engine.time().timeSinceLevelLoad() < kAfterSeconds)
        return;
    // Set before the work, so a failed write is not tried again each frame, only after another
    // scene change.
    done_ = true;
    const auto cards = PlayerLevelShelf::cards(engine.assets());
    const PlayerLevelCard* card = PlayerLevelShelf::find(cards, scene);
    // With an error code the check does not throw; a failed check counts as no picture.
    std::error_code ec;
    if (!card || card->picture.empty() || std::filesystem::exists(card->picture, ec))
        return;
    // Rows from the top either way: halving keeps their order.
    frontend::RgbaImage picture{kWidth * 2, kHeight * 2, world(kWidth * 2, kHeight * 2)};
    picture = frontend::halved(picture);
    std::string error;
    if (!frontend::writePng(card->picture, picture.width, picture.height, picture.pixels, error))
        platform::Log::warning("the level's picture is not kept: " + error);
}

} // namespace tapstop
