#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "common/PositionStruct.h"
#include "game/LevelScene.h"
#include "platform/audio/SilentBackend.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/RigidBody.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/AssetLibrary.h"
#include "vehicles/Engine.h"

namespace tapstop::test {

// A small vehicle: a 2 x 1 x 4 body on layer 9, its tap capsule (layer 5, trigger) on the child
// "Click", crash smoke and headlights that start hidden.
inline json smallVehicle(const std::string& type = "Car") {
    return json::parse(R"({
        "name": "Vehicle", "tag": "Vehicle", "layer": 9,
        "components": [
            {"type": "RigidBody", "mass": 1},
            {"type": "BoxCollider", "center": [0, 0.6, 0], "size": [2, 1, 4]},
            {"type": ")" +
                       type + R"("},
            {"type": "MeshRenderer", "size": [2, 1, 4], "offset": [0, 0.6, 0]}
        ],
        "children": [
            {"name": "Click", "layer": 5, "components": [
                {"type": "CapsuleCollider", "isTrigger": true, "center": [0, 0.6, 0],
                 "radius": 1.2, "height": 4.4, "direction": "Z"},
                {"type": "StopAndStart"}
            ]},
            {"name": "Smoke", "components": [{"type": "ParticleSystem"}]},
            {"name": "Farovi na kolima", "active": false, "components": [
                {"type": "MeshRenderer", "emissive": [1, 1, 0.8, 1]}
            ]}
        ]
    })");
}

// The vehicle with a front sensor on its child "FrontSensor": a trigger box 1.4 wide reaching
// 3 units ahead of its nose.
inline json withFrontSensor(json vehicle, float beepSec = 1.0f, float startAfter = 2.0f) {
    vehicle["children"].push_back(json::parse(R"({
        "name": "FrontSensor",
        "components": [
            {"type": "BoxCollider", "isTrigger": true, "center": [0, 0.6, 3.5], "size": [1.4, 1, 3]},
            {"type": "AvoidCrashFront"}
        ]
    })"));
    vehicle["children"].back()["components"][1]["BeepSec"] = beepSec;
    vehicle["children"].back()["components"][1]["StartAfter"] = startAfter;
    return vehicle;
}

// The vehicle with brake lights on its last child "BrakeLights": two dark red lamps and a wash on
// the road behind, hidden while the lamps are dark.
inline json withBrakeLights(json vehicle) {
    vehicle["children"].push_back(json::parse(R"({
        "name": "BrakeLights", "transform": {"position": [0, 1, -1.8]},
        "components": [{"type": "BrakeLights", "glow": "BrakeLights/Glow"}],
        "children": [
            {"name": "LampL", "transform": {"position": [-0.6, 0, 0]}, "components": [
                {"type": "MeshRenderer", "size": [0.5, 0.14, 0.4],
                 "color": [0.3, 0.04, 0.04, 1], "emissive": [0.05, 0, 0, 1]}]},
            {"name": "LampR", "transform": {"position": [0.6, 0, 0]}, "components": [
                {"type": "MeshRenderer", "size": [0.5, 0.14, 0.4],
                 "color": [0.3, 0.04, 0.04, 1], "emissive": [0.05, 0, 0, 1]}]},
            {"name": "Glow", "transform": {"position": [0, -0.97, -1]}, "components": [
                {"type": "MeshRenderer", "shape": "plane", "size": [2, 0.01, 2],
                 "color": [1, 0.1, 0.05, 0.5], "visible": false}]}
        ]
    })"));
    return vehicle;
}

// A small emergency vehicle: class Ambulance, unstoppable, with its two lights (the first shown).
inline json smallEmergencyVehicle() {
    json vehicle = smallVehicle("Ambulance");
    vehicle["components"][2]["unstoppable"] = true;
    vehicle["children"].push_back({{"name", "Light_1"}});
    vehicle["children"].push_back({{"name", "Light_2"}, {"active", false}});
    return vehicle;
}

// A no-stop zone: a box trigger on layer 30.
inline json noStopZone(const std::string& name, glm::vec3 center, glm::vec3 size) {
    return {{"name", name},
            {"layer", 30},
            {"transform", {{"position", {center.x, center.y, center.z}}}},
            {"components",
             {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {size.x, size.y, size.z}}}}}};
}

// The real level controller scene with no vehicle pools of its own (so the scheduler spawns
// nothing), a ground to drive on, and the braking and crash sounds. It plays no catalogued level,
// so no first-visit help dialog freezes the game.
inline json vehicleScene(const json& controllerFields = json::object()) {
    json scene = levelScene();
    setFields(scene, kGameControllerData,
              {{"carOnLevel", json::array()},
               {"brakingFx", "brake"},
               {"crashFx", "crash"},
               {"Beep1", "beep1"},
               {"Beep2", "beep2"},
               {"sirenFx", "siren"}});
    setFields(scene, kLevelControllerData, {{"currentLevelName", ""}});
    setFields(scene, kGameControllerData, controllerFields);
    scene["objects"].push_back(json::parse(R"({
        "name": "Ground", "transform": {"position": [0, -0.5, 0]},
        "components": [{"type": "BoxCollider", "size": [2000, 1, 2000]}]
    })"));
    return scene;
}

// A lane along a world axis at ground level.
inline PositionStruct lane(glm::vec3 start, glm::vec3 end, float pointOfScore = 0.5f) {
    PositionStruct p;
    p.Start = start;
    p.End = end;
    p.PointOfScore = pointOfScore;
    return p;
}

// A LevelWorld with the template "TestVehicle" in a pool of its own, placed on lanes the way
// the spawner does: at the lane's start, facing its end, then the lane written in.
class VehicleWorld : public LevelWorld {
public:
    explicit VehicleWorld(const json& vehicle = smallVehicle()) {
        engine->assets().addPrefab("TestVehicle", vehicle);
        engine->assets().addClip("brake", 0.5);
        engine->assets().addClip("crash", 1.0);
        engine->assets().addClip("beep1", 0.3);
        engine->assets().addClip("beep2", 0.3);
        engine->assets().addClip("siren", 2.0);
    }

    void loadLevel(const json& controllerFields = json::object(), int poolSize = 2) {
        loadScene(vehicleScene(controllerFields), poolSize);
    }
    void loadScene(const json& scene, int poolSize = 2) {
        pool.reset();
        loadJson(scene);
        pool = std::make_unique<platform::ObjectPool>(
            *engine, engine->assets().prefab("TestVehicle"), "Vehicles", poolSize);
    }

    // The small vehicle without a sensor, for a second pool beside the test's own.
    platform::PrefabRef plainPrefab() {
        engine->assets().addPrefab("PlainVehicle", smallVehicle());
        return engine->assets().prefab("PlainVehicle");
    }

    Vehicle::Engine& spawn(const PositionStruct& road) {
        const glm::quat facing = platform::lookRotation(road.End - road.Start);
        platform::Object* copy = pool->spawn(road.Start, facing);
        auto* vehicle = copy->getComponent<Vehicle::Engine>();
        vehicle->SetPosition(road);
        return *vehicle;
    }

    static float speed(const Vehicle::Engine& v) { return glm::length(v.rb->velocity()); }

    std::unique_ptr<platform::ObjectPool> pool;
};

// The statuses traced for one vehicle, in order.
inline std::vector<std::string> statusesOf(const EventLog& log, const platform::Object& vehicle) {
    std::vector<std::string> out;
    const int id = log.idOf(vehicle);
    for (const json& e : log.of("status"))
        if (e["id"] == id)
            out.push_back(e["status"]);
    return out;
}

} // namespace tapstop::test
