/*
 * Carries out the two command-line jobs on player level files, checking one and writing a new one,
 * without building a game engine. Each returns the program's exit status. Results go to the
 * standard output, while failures reported through fail go to the error stream.
 */
#include "runner/LevelCommands.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "common/PlainName.h"
#include "game/GameComponents.h"
#include "levels/player/PlayerLevel.h"
#include "platform/PlatformComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/OutputFile.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/ComponentRegistry.h"
#include "runner/Options.h"

namespace tapstop {

namespace {
// 1 means that reading the starter or writing the result failed, 2 that the name or level given
// was not acceptable.
constexpr int kWriteFailed = 1;
constexpr int kBadInput = 2;
constexpr char kStarter[] = "player-levels/Starter.json";
// Searched for as exact text, so the starter file must keep this spelling, spacing included.
constexpr char kStarterTitle[] = R"("title": "New level")";

// A name that is a file name on every system, and a title the font shows.
bool plainName(const std::string& s) {
    // The leading :: is needed: this function hides the global one of the same name.
    return ::plainName(s, 40);
}

// The starting level with the name as its title; the file keeps the starter's layout, which
// reads better than a fresh dump.
std::string starterLevel(const platform::AssetLibrary& assets, const std::string& name) {
    const std::string path = assets.find(kStarter);
    if (path.empty())
        throw platform::Error(std::string("the game's ") + kStarter + " is missing");
    std::ifstream in(path, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    const auto at = text.find(kStarterTitle);
    if (at == std::string::npos)
        throw platform::Error(path + ": the starting level has no title to replace");
    // dump() adds the quotes and any escapes, so the name Hill_2 becomes "title": "Hill_2".
    text.replace(at, std::strlen(kStarterTitle),
                 std::string(R"("title": )") + nlohmann::json(name).dump());
    return text;
}

int fail(const std::string& message, int status) {
    std::cerr << "tapstop: " << message << '\n';
    return status;
}
} // namespace

// The registry gets the platform's and the game's components, as in a real run, because the level
// is read against it. Problems are printed in either case; the status depends on playable() alone.
int checkLevelCommand(const Options& options) {
    platform::AssetLibrary assets(platform::defaultAssetRoots());
    platform::ComponentRegistry registry;
    platform::registerPlatformComponents(registry);
    registerGameComponents(registry);
    const PlayerLevel level = readPlayerLevelFile(options.checkLevelFile, assets, registry);
    for (const LevelProblem& p : level.problems)
        std::cout << level.describe(p) << '\n';
    if (level.playable())
        std::cout << level.file << ": loads, as the level " << level.hash.substr(0, 12) << '\n';
    // Flushed before the test, so that a full disk or closed output shows here; it then gives 1
    // even for a good level.
    std::cout << std::flush;
    if (!std::cout)
        return fail("the check cannot be written to the standard output", kWriteFailed);
    return level.playable() ? 0 : kBadInput;
}

int newLevelCommand(const Options& options) {
    const std::string& name = options.newLevelName;
    // Checked first, because the name becomes part of the path below.
    if (!plainName(name))
        return fail("--new-level takes a name of 1 to 40 letters, digits, _ or -, not '" + name +
                        "'",
                    kBadInput);
    const std::string folder = platform::defaultDataDirectory(options.dataDir) + "/levels";
    const std::string path = folder + "/" + name + ".json";
    // With an error code, exists() answers false instead of throwing when the path cannot be
    // examined; the writing below then meets the trouble.
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return fail(path + ": is there already; nothing was written over it", kBadInput);
    try {
        platform::AssetLibrary assets(platform::defaultAssetRoots());
        // The text is made before the folder, so a missing or unusable starter leaves nothing on
        // the disk.
        const std::string text = starterLevel(assets, name);
        std::filesystem::create_directories(folder, ec);
        // The code is tested, not the return value, which is also false when the folder is already
        // there.
        if (ec)
            throw platform::Error(folder + ": cannot be made (" + ec.message() + ")");
        platform::OutputFile out(path);
        out.write(text);
        out.commit();
    } catch (const platform::Error& e) {
        return fail(e.what(), kWriteFailed);
    }
    std::cout << path << '\n' << std::flush;
    return 0;
}

} // namespace tapstop
