#pragma once

#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "common/PositionStruct.h"
#include "levels/LevelDifficulty.h"

// A player's level as its file describes it, with the defaults filled in. See docs/levels.md.
struct PlayerLevelData {
    struct CameraFit {
        glm::vec3 center{0.0f};
        glm::vec3 extents{0.0f};
        float pitch = 68.0f;       // degrees below the horizon
        float fieldOfView = 40.0f; // vertical, degrees
    };
    struct Placement {
        std::string name; // hazard or template
        glm::vec3 position{0.0f};
        float yaw = 0.0f; // degrees about the vertical
        glm::vec3 scale{1.0f};
    };

    std::string title;
    int threshold = 3000;
    CameraFit camera;
    glm::vec3 startArea{3.2f, 1.5f, 3.2f};
    std::vector<PositionStruct> lanes;
    std::vector<std::string> vehicles;
    LevelDifficulty difficulty = LevelDifficulty::Easy;
    bool single = true;
    bool doubles = true;
    bool wave = true;
    std::vector<Placement> hazards;
    // The file's own templates, object entries as in scene files.
    std::map<std::string, nlohmann::json> templates;
    std::vector<Placement> scenery;
};

// The window shapes a level must play at: every lane's start in the picture at each.
struct WindowShape {
    const char* name;
    int width;
    int height;
};
inline constexpr WindowShape kWindowShapes[] = {
    {"16:9", 1280, 720}, {"19.5:9", 2340, 1080}, {"4:3", 1024, 768}, {"9:16", 720, 1280}};
