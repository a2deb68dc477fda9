/*
 * Builds a player level's scene JSON by loading the base scene and editing that copy in place. The
 * camera and controller settings are overwritten first, then the level's own templates are put
 * into the asset library, and last the title, hazards and a Scenery group are appended. A
 * template's library name has to agree between the library entry, references inside other
 * templates and placed scenery, so all three go through playerTemplateName. A base without an
 * object or component that is looked up here ends in a platform::Error.
 */
#include "levels/player/PlayerLevelScene.h"

#include <cmath>
#include <vector>

#include "levels/player/PlayerLevelParts.h"
#include "platform/core/Error.h"
#include "platform/scene/AssetLibrary.h"

namespace {

using nlohmann::json;

constexpr char kBaseFile[] = "player-levels/Base.json";
constexpr float kRoadWidth = 4.0f;
// Roads run on past the lane's ends, so traffic never seems to come out of the grass.
constexpr float kRoadOverrun = 60.0f;
constexpr float kGroundSize = 480.0f;

json vec(glm::vec3 v) {
    return json::array({v.x, v.y, v.z});
}

// Gives something to draw and nothing to collide with: ground adds its own collider, roads stay
// without one.
json box(const char* name, glm::vec3 position, float yaw, glm::vec3 size, glm::vec3 colour) {
    return {{"name", name},
            {"transform", {{"position", vec(position)}, {"rotation", {0.0f, yaw, 0.0f}}}},
            {"components", json::array({{{"type", "MeshRenderer"},
                                         {"shape", "box"},
                                         {"size", vec(size)},
                                         {"color", {colour.x, colour.y, colour.z, 1.0f}},
                                         {"castShadow", false}}})}};
}

// The result refers into the scene, so writes through it change the scene itself. An object
// without components gets a null entry from operator[], the loop runs zero times over it, and the
// throw follows.
json& componentOf(json& object, const char* type) {
    for (json& c : object["components"])
        if (c["type"] == type)
            return c;
    throw platform::Error(std::string(kBaseFile) + ": no " + type + " component");
}

// Looks at top-level objects only, not at their children, and takes the first match; an object
// without a name counts as "".
json& objectNamed(json& scene, const char* name) {
    for (json& o : scene["objects"])
        if (o.value("name", "") == name)
            return o;
    throw platform::Error(std::string(kBaseFile) + ": no object \"" + name + "\"");
}

// Only the pitch comes from the level. Yaw and roll are set to zero, and the camera's position
// stays as the base has it.
void fitCamera(json& scene, const PlayerLevelData::CameraFit& fit) {
    json& camera = objectNamed(scene, "Main Camera");
    camera["transform"]["rotation"] = {fit.pitch, 0.0f, 0.0f};
    json& c = componentOf(camera, "Camera");
    c["fieldOfView"] = fit.fieldOfView;
    c["fitCenter"] = vec(fit.center);
    c["fitExtents"] = vec(fit.extents);
}

void controllers(json& scene, const PlayerLevelData& level, const std::string& sceneName) {
    json& gc = objectNamed(scene, "GameController");
    json& game = componentOf(gc, "GameController");
    // Starting from an empty array drops any vehicles the base lists, so the pools hold just the
    // level's own; the lanes below are replaced the same way.
    game["carOnLevel"] = json::array();
    for (const std::string& v : level.vehicles)
        game["carOnLevel"].push_back({{"active", true}, {"obj", v}, {"name", v}});
    game["difficulty"] = levelDifficultyName(level.difficulty);
    game["Single"] = level.single;
    game["Double"] = level.doubles;
    game["Wave"] = level.wave;
    json& lc = componentOf(gc, "LevelController");
    lc["Position"] = json::array();
    for (const PositionStruct& lane : level.lanes)
        lc["Position"].push_back({{"Start", vec(lane.Start)},
                                  {"End", vec(lane.End)},
                                  {"PointOfScore", lane.PointOfScore}});
    lc["startRectProtection"] = vec(level.startArea);
    lc["currentLevelName"] = sceneName;
}

json ground(const PlayerLevelData& level) {
    // The slab is 0.1 thick and centred at -0.05, which puts its top at height 0, exactly where
    // the underside of the lowest road lies (0.01 minus half of 0.02).
    const glm::vec3 centre(level.camera.center.x, -0.05f, level.camera.center.z);
    json g = box("Ground", centre, 0.0f, {kGroundSize, 0.1f, kGroundSize}, {0.42f, 0.66f, 0.33f});
    g["components"].push_back(
        {{"type", "BoxCollider"}, {"size", {kGroundSize, 0.1f, kGroundSize}}});
    return g;
}

json roads(const PlayerLevelData& level) {
    json list = json::array();
    // The index also picks the road's height: lanes 0 to 7 lie at 0.01 to 0.0135 and lane 8 is
    // back at 0.01, which bounds the rise however many lanes there are.
    for (std::size_t i = 0; i < level.lanes.size(); ++i) {
        const PositionStruct& lane = level.lanes[i];
        const glm::vec3 along = lane.End - lane.Start;
        // The box is long in z, so the angle is measured from +z, with x as the first argument: a
        // lane running toward +x gives 90 degrees, one toward +z gives 0.
        const float yaw = glm::degrees(std::atan2(along.x, along.z));
        const glm::vec3 middle = (lane.Start + lane.End) * 0.5f;
        // Lanes at slightly different heights keep crossing roads from flickering into each other.
        const glm::vec3 at(middle.x, 0.01f + 0.0005f * static_cast<float>(i % 8), middle.z);
        // The overrun counts once for each end: a lane 40 long gets a road 160 long, still centred
        // on the lane's middle.
        list.push_back(box("Road", at, yaw,
                           {kRoadWidth, 0.02f, glm::length(along) + 2.0f * kRoadOverrun},
                           {0.23f, 0.24f, 0.27f}));
    }
    return {{"name", "Roads"}, {"children", list}};
}

json title(const PlayerLevelData& level) {
    // The centre's own height cancels out, leaving the text at 0.6 for every fit. With a centre z
    // of 2 and an extent z of 10 it lands at z = 2 - 8 = -6.
    const glm::vec3 at = level.camera.center + glm::vec3(0.0f, 0.6f - level.camera.center.y,
                                                         -0.8f * level.camera.extents.z);
    // The rotation is the one fitCamera gives the camera, so text and view stay aligned when the
    // pitch changes.
    return {
        {"name", "Title"},
        {"transform", {{"position", vec(at)}, {"rotation", {level.camera.pitch, 0.0f, 0.0f}}}},
        {"components",
         json::array({{{"type", "TextMesh"},
                       {"text", level.title},
                       {"characterSize", 2.6f},
                       {"color", {1.0f, 0.95f, 0.7f, 1.0f}},
                       {"alignment", "MiddleCenter"}},
                      {{"type", "TextAnim"}, {"timePerCharacter", 0.08f}, {"startAfter", 0.5f}}})}};
}

// Template names in the file's own templates that name the file's templates point at this
// scene's copies; the game's scenery keeps its name.
void renameTemplates(json& entry, const PlayerLevelData& level, const std::string& sceneName) {
    // A stack of pointers walks the entry and its nested children without recursion. The pointers
    // stay good because the walk replaces only string values and adds or removes no array element.
    // Each object is visited once, so no name is prefixed twice.
    std::vector<json*> open{&entry};
    while (!open.empty()) {
        json* j = open.back();
        open.pop_back();
        if (!j->is_object())
            continue;
        if (auto t = j->find("template");
            t != j->end() && t->is_string() && level.templates.count(t->get<std::string>()))
            *t = playerTemplateName(sceneName, t->get<std::string>());
        if (auto c = j->find("children"); c != j->end() && c->is_array())
            for (json& child : *c)
                open.push_back(&child);
    }
}

json placed(const std::string& templ, const std::string& name,
            const PlayerLevelData::Placement& p) {
    return {{"template", templ},
            {"name", name},
            {"transform",
             {{"position", vec(p.position)},
              {"rotation", {0.0f, p.yaw, 0.0f}},
              {"scale", vec(p.scale)}}}};
}

} // namespace

std::string playerTemplateName(const std::string& sceneName, const std::string& name) {
    return sceneName + "/" + name;
}

std::string playerTemplateLabel(const std::string& name) {
    return "/templates/" + name;
}

json playerLevelScene(const PlayerLevelData& level, const std::string& sceneName,
                      platform::AssetLibrary& assets) {
    const std::string basePath = assets.find(kBaseFile);
    if (basePath.empty())
        throw platform::Error(std::string("the game's ") + kBaseFile + " is missing");
    json scene = platform::AssetLibrary::readJson(basePath);
    scene["name"] = sceneName;
    // Both calls throw if the base lacks what they look up, and they run before the library is
    // touched, so such a failure leaves no templates behind.
    fitCamera(scene, level.camera);
    controllers(scene, level, sceneName);

    for (const auto& [name, entry] : level.templates) {
        // The renaming works on a copy because the level must keep its own names: they are looked
        // up again for the scenery below, and again when the same level data builds another scene.
        json copy = entry;
        renameTemplates(copy, level, sceneName);
        assets.addPrefab(playerTemplateName(sceneName, name), std::move(copy),
                         playerTemplateLabel(name));
    }
    json& objects = scene["objects"];
    objects.push_back(title(level));
    json scenery = {{"name", "Scenery"}, {"children", json::array({ground(level), roads(level)})}};
    // The index counts through the whole list, not per name, and keeps repeated pieces apart: a
    // second entry that is a RailwayCrossing is named RailwayCrossing1.
    for (std::size_t i = 0; i < level.hazards.size(); ++i)
        objects.push_back(placed(level.hazards[i].name, level.hazards[i].name + std::to_string(i),
                                 level.hazards[i]));
    for (std::size_t i = 0; i < level.scenery.size(); ++i) {
        const std::string& t = level.scenery[i].name;
        // The file's own template wins over a game one of the same name, the same choice
        // renameTemplates makes inside templates.
        const std::string templ = level.templates.count(t) ? playerTemplateName(sceneName, t) : t;
        scenery["children"].push_back(placed(templ, t + std::to_string(i), level.scenery[i]));
    }
    objects.push_back(std::move(scenery));
    return scene;
}
