/*
 * Takes a level file from disk to a checked PlayerLevel: the bytes are read and hashed, parsed,
 * checked for shape and meaning, and, if no problem came up, built once through the scene loader.
 * Exceptions from these steps are caught in one place and turned into a LevelProblem by problemOf,
 * so callers need only look at the problems list.
 */
#include "levels/player/PlayerLevel.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "levels/player/PlayerLevelCheck.h"
#include "levels/player/PlayerLevelScene.h"
#include "platform/core/ContentHash.h"
#include "platform/core/Error.h"
#include "platform/core/Scene.h"
#include "platform/scene/JsonReader.h"
#include "platform/scene/SceneLoader.h"

namespace {

namespace fs = std::filesystem;

std::string readBytes(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw platform::Error(path + ": not a regular file");
    // Tested before reading, so an oversized file never gets into memory. When the size query
    // fails it returns the largest possible value, which is refused here too.
    if (fs::file_size(path, ec) > platform::JsonReader::kMaxFileBytes)
        throw platform::Error(path + ": larger than " +
                              std::to_string(platform::JsonReader::kMaxFileBytes >> 20) + " MiB");
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (!in && !in.eof())
        throw platform::Error(path + ": cannot be read");
    return bytes;
}

// Errors read "<label>: <JSON path>: <problem>"; a label of the file's templates is a place in
// the file, so the problem's place is that label's followed by the path inside it.
LevelProblem problemOf(const std::string& error, const std::string& file) {
    std::string rest = error;
    std::string where;
    // The file's label has to go first: an absolute path also starts with '/' and would otherwise
    // be taken for a place in the JSON.
    if (rest.rfind(file + ": ", 0) == 0) {
        rest.erase(0, file.size() + 2);
    } else if (rest.rfind("/templates/", 0) == 0) {
        // "/templates/Tree: /children/0: bad" gives "/templates/Tree" here; the step below appends
        // "/children/0" and leaves "bad" as the message.
        const auto end = rest.find(": ");
        where = rest.substr(0, end);
        rest.erase(0, end == std::string::npos ? rest.size() : end + 2);
    }
    if (!rest.empty() && rest[0] == '/') {
        const auto end = rest.find(": ");
        if (end != std::string::npos) {
            where += rest.substr(0, end);
            rest.erase(0, end + 2);
        }
    }
    return {where, rest};
}

} // namespace

std::string PlayerLevel::describe(const LevelProblem& problem) const {
    return file + ": " + (problem.where.empty() ? "/" : problem.where) + ": " + problem.message;
}

nlohmann::json PlayerLevel::scene(platform::AssetLibrary& assets) const {
    return playerLevelScene(data, sceneName, assets);
}

PlayerLevel readPlayerLevelFile(const std::string& path, platform::AssetLibrary& assets,
                                const platform::ComponentRegistry& registry) {
    PlayerLevel level;
    level.file = path;
    try {
        const std::string bytes = readBytes(path);
        // Taken from the raw bytes before parsing, so a file with broken JSON still has its hash
        // and scene name, while one that cannot be read has neither. Even a change of whitespace
        // gives another hash.
        level.hash = platform::contentHash(bytes);
        level.sceneName = PlayerLevel::kScenePrefix + level.hash;
        PlayerLevelRead read = readPlayerLevel(platform::JsonReader::parse(bytes, path));
        level.data = std::move(read.data);
        level.problems = std::move(read.problems);
        // The scene is built only from data without problems. If the loader raises, its error
        // joins the list and playable() turns false.
        if (level.playable()) {
            // The loader's limits (nesting, objects, template data) as a real load meets them.
            platform::SceneLoader loader(assets, registry);
            loader.loadJson(level.sceneName, level.scene(assets), path);
        }
    } catch (const std::exception& e) {
        level.problems.push_back(problemOf(e.what(), path));
    }
    return level;
}

std::vector<std::string> playerLevelFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // With an error code passed in, a folder that cannot be opened yields an empty range instead
    // of an exception.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json" && entry.is_regular_file(ec))
            files.push_back(entry.path().string());
    // Directory iteration has no specified order, so the sort is what makes the result repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

bool isPlayerLevelScene(const std::string& sceneName) {
    return sceneName.rfind(PlayerLevel::kScenePrefix, 0) == 0;
}
