#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/GameEvents.h"
#include "game/GameController.h"
#include "levels/LevelController.h"
#include "platform/audio/SilentBackend.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/scene/AssetLibrary.h"
#include "support/GameWorld.h"
#include "ui/GUIController.h"

namespace tapstop::test {

using nlohmann::json;

// Records the trace events of one engine while alive, then puts back the listener it replaced.
class EventLog {
public:
    explicit EventLog(platform::Engine& engine) : engine_(engine) {
        previous_ =
            GameEvents::setListener(engine_, [this](std::string_view event, const json& data) {
                events.emplace_back(std::string(event), data);
            });
    }
    ~EventLog() { GameEvents::setListener(engine_, std::move(previous_)); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    std::vector<json> of(const std::string& event) const {
        std::vector<json> out;
        for (const auto& [name, data] : events)
            if (name == event)
                out.push_back(data);
        return out;
    }
    void clear() { events.clear(); }
    // The id the trace gives this object.
    int idOf(const platform::Object& object) const {
        return GameEvents::objectId(engine_, &object);
    }

    std::vector<std::pair<std::string, json>> events;

private:
    platform::Engine& engine_;
    GameEvents::Listener previous_;
};

// The smallest level scene: a main camera with the overlay animator, the object
// "GameController" with its three behaviours, and the interface root "GUI" with the score text,
// pause button, game-over dialog and notification panel. Tests adjust the JSON before loading.
inline json levelScene() {
    json lanes = json::array();
    for (int i = 0; i < 4; ++i)
        lanes.push_back(
            {{"Start", {i * 10, 0, 0}}, {"End", {i * 10, 0, 100}}, {"PointOfScore", 0.5}});
    json scene = json::parse(R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [
            {"type": "Camera"},
            {"type": "Animator", "updateMode": "UnscaledTime",
             "states": [{"name": "MainCameraOverlay_GameOver", "clip": "Over"}],
             "clips": [{"name": "Over", "length": 0.5, "tracks": []}]}
        ]},
        {"name": "GameController", "components": [
            {"type": "GameController", "carOnLevel": [{"active": true, "obj": "TestCar", "name": "Car"}]},
            {"type": "LevelController", "currentLevelName": "Level_01"},
            {"type": "GUIController", "NotificationClip": "notify"}
        ]},
        {"name": "GUI", "children": [
            {"name": "Score", "components": [{"type": "Text"}]},
            {"name": "PauseBtn"},
            {"name": "GameOverDialog", "active": false},
            {"name": "Notification", "components": [
                {"type": "Animator", "updateMode": "UnscaledTime",
                 "states": [{"name": "Notify", "clip": "In"}, {"name": "Notify_Close", "clip": "Out"}],
                 "clips": [{"name": "In", "length": 0.5, "tracks": []},
                           {"name": "Out", "length": 0.5, "tracks": []}]}
            ], "children": [
                {"name": "Icon", "children": [{"name": "Unlock"}, {"name": "Achievement"}]},
                {"name": "MsgHolder", "children": [{"name": "mask", "children": [
                    {"name": "msg", "components": [{"type": "Text"}]}
                ]}]}
            ]}
        ]}
    ]})");
    scene["objects"][1]["components"][1]["Position"] = lanes;
    return scene;
}

// JSON pointers into levelScene() for the behaviours' fields.
inline const char* kGameControllerData = "/objects/1/components/0";
inline const char* kLevelControllerData = "/objects/1/components/1";

// Sets fields of the component at `pointer` (one of the above) in a scene description.
inline void setFields(json& scene, const char* pointer, const json& fields) {
    json& target = scene[json::json_pointer(pointer)];
    for (auto it = fields.begin(); it != fields.end(); ++it)
        target[it.key()] = it.value();
}

// A GameWorld with the tiny vehicle template "TestCar" (an empty object tagged "Vehicle") and
// the notification sound.
class LevelWorld : public GameWorld {
public:
    explicit LevelWorld(std::uint64_t seed = 1, std::string prefsPath = "")
        : GameWorld(seed, std::move(prefsPath)) {
        engine->assets().addPrefab("TestCar", json{{"name", "TestCar"}, {"tag", "Vehicle"}});
        engine->assets().addClip("notify", 0.5);
    }

    // Every log line of the world's life, for the tests that read them.
    platform::LogCapture log;

    // Steps frames until the predicate holds, at most `limit` frames; true if it came to hold.
    template <class Pred> bool stepUntil(Pred pred, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (pred())
                return true;
            step();
        }
        return pred();
    }

    // How many times a sound of this clip was started on the device so far.
    int played(const std::string& clip) {
        auto& backend = static_cast<platform::SilentBackend&>(engine->sound().backend());
        int n = 0;
        for (const platform::SoundCall& call : backend.calls())
            n += call.op == "start" && call.clip == clip;
        return n;
    }

    platform::Object& controllerObject() { return *find("GameController"); }
    GameController& gc() { return *controllerObject().getComponent<GameController>(); }
    LevelController& lc() { return *controllerObject().getComponent<LevelController>(); }
    GUIController& gui() { return *controllerObject().getComponent<GUIController>(); }
};

} // namespace tapstop::test
