#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "common/PositionStruct.h"
#include "levels/LevelsInfo.h"
#include "levels/SpawnJobStruct.h"
#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class Collider;
class Object;
class ObjectPool;
} // namespace platform

class GameController;

// The level catalogue with its stored locks and leaderboard identifiers, and the spawn scheduler
// that puts vehicles on the scene's lanes. Lives on the object "GameController" beside the
// GameController.
class LevelController : public platform::Behaviour {
public:
    // The level's lanes, addressed by index ("Demo" jobs use lanes 0 to 3).
    std::vector<PositionStruct> Position;
    // Half-size along the world axes of every lane's start area, which must hold no vehicle
    // collider (layer 9) for a vehicle to be placed there.
    glm::vec3 startRectProtection{0.0f};
    // Emergency vehicles on the road; kept by the emergency vehicles themselves.
    int unstoppableCounter = 0;
    // Rebuilt at creation from the level catalogue; the empty slots are what creation replaces.
    std::vector<LevelsInfo> levelInfos = std::vector<LevelsInfo>(8);
    std::vector<std::string> levelLeaderboardIds = std::vector<std::string>(8);
    // The Name of the level this scene plays; empty in scenes that play none.
    std::string currentLevelName;
    // The kind of the job that opens a run outside demo mode. A level whose lanes cross close to
    // their starts opens with "Single", so that two vehicles placed together cannot meet before
    // the player has had a look.
    std::string firstJob = "Double";

    static constexpr int kStartAreaLayerMask = 1 << 9;

    static void describe(platform::FieldTable<LevelController>& t);

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

    // The entry after the current level, or nullptr (last level, or no current level). Entries
    // live as long as this controller.
    LevelsInfo* GetNextLevel();
    LevelsInfo* GetLevelInfo(const std::string& levelName);
    const LevelsInfo* GetLevelInfo(const std::string& levelName) const;
    // By name: true for a name missing from the catalogue. By index: false outside it.
    bool IsLevelLock(const std::string& levelName) const;
    bool IsLevelLock(int levelIndex) const;
    // Opens the level and stores its lock as 0; an unknown name changes nothing.
    void UnlockLevel(const std::string& levelName);
    void UnlockAllLevels();
    // The current level's leaderboard identifier, if it has one.
    std::optional<std::string> GetLeaderboardID() const;
    // At game over: queue the last jobs, then make no new ones.
    void GameOverEvent();

    // Puts a vehicle from a random (or the named) pool at the lane's start, facing its end, and
    // writes the lane into it. False, with nothing changed, while the start area is occupied.
    bool AddVehicle(const PositionStruct& lane);
    bool AddVehicle(const PositionStruct& lane, const std::string& poolName);

    // The queued jobs, head first (for the debug panel and tests).
    const std::vector<SpawnJobStruct>& jobs() const { return Jobs; }

    // Lanes, start areas and scoring points for the debug overlay; does nothing while it is off.
    void DrawLanes() const;

private:
    // Stores the entry's lock as 0, then opens it and tells when it was locked; a failed write
    // (logged) changes nothing.
    void unlock(LevelsInfo& info);
    void RunJobs();
    void NewJob();
    void SwitchDifficulty();
    void queueJob(SpawnJobStruct job);
    bool addVehicleOnLane(int laneIndex);
    bool startAreaFree(const PositionStruct& lane);
    void placeVehicle(const PositionStruct& lane, int laneIndex, platform::ObjectPool& pool);
    int laneIndexOf(const PositionStruct& lane) const;
    // A scene whose lanes cannot serve a job: said once, and the job is refused.
    void reportUnfitScene(const char* problem);

    GameController* GC = nullptr;
    std::vector<SpawnJobStruct> Jobs;
    bool gameOverFlag = false;
    std::vector<std::string> ActiveWaveOption;
    bool missingEngineReported_ = false;
    bool unfitSceneReported_ = false;
    // What the last start-area look found; kept, as lanes are looked at every frame.
    std::vector<platform::Collider*> startAreaHits_;
};
