/*
 * Feeds traffic into the lanes from a queue of spawn jobs and keeps the levels' lock states in
 * step with the store. Creation builds the level table from the catalogue and the lock keys, and
 * the start queues the opening job. In each frame the front job waits out its time, places
 * vehicles in free start areas and is replaced by a new job at the back, while the time played
 * raises the difficulty that sets later waits. Creation needs a GameController on the same object
 * and throws without one.
 */
#include "levels/LevelController.h"

#include <exception>
#include <utility>

#include <glm/gtx/norm.hpp>

#include "common/GameEvents.h"
#include "common/LaneDrawing.h"
#include "common/PrefKeys.h"
#include "common/PreferenceWrite.h"
#include "game/GameController.h"
#include "levels/LevelCatalogue.h"
#include "levels/player/PlayerLevel.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/pool/ObjectPool.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/DebugDraw.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/FieldCodec.h"
#include "vehicles/Engine.h"

namespace {

// Bounds in seconds from which the wait of a new job is drawn.
struct WaitRange {
    float min;
    float max;
};

WaitRange waitRange(LevelDifficulty difficulty) {
    switch (difficulty) {
    case LevelDifficulty::VeryEasy:
        return {7.0f, 9.0f};
    case LevelDifficulty::Easy:
        return {4.0f, 6.0f};
    case LevelDifficulty::Medium:
        return {2.0f, 5.0f};
    case LevelDifficulty::Hard:
        return {2.0f, 4.0f};
    case LevelDifficulty::VeryHard:
        return {1.0f, 4.0f};
    }
    // Reached only by a value outside the enumerators; it gets the same range as Easy.
    return {4.0f, 6.0f};
}

} // namespace

void LevelController::describe(platform::FieldTable<LevelController>& t) {
    using L = LevelController;
    t.field("Position", &L::Position)
        .field("startRectProtection", &L::startRectProtection)
        .field("unstoppableCounter", &L::unstoppableCounter)
        .field("currentLevelName", &L::currentLevelName)
        .field("firstJob", &L::firstJob);
    t.method("UnlockLevel", &L::UnlockLevel).method("UnlockAllLevels", &L::UnlockAllLevels);
}

void LevelController::onCreate() {
    GC = object().getComponent<GameController>();
    if (!GC)
        throw platform::Error("Game Controller component not exist");

    // Without a catalogue the scene still plays; it only has no levels to show or unlock.
    levelInfos.clear();
    // This list runs parallel to levelInfos: GetLeaderboardID uses one index for both, so they are
    // cleared and filled together.
    levelLeaderboardIds.clear();
    try {
        const auto& levels = LevelCatalogue::of(engine()).entries();
        for (std::size_t i = 0; i < levels.size(); ++i) {
            levelInfos.push_back({levels[i].Name, static_cast<int>(i) + 1,
                                  levels[i].lockedAtFirstRun, levels[i].ReachScoreToUnlock});
            levelLeaderboardIds.push_back(levels[i].leaderboardId);
        }
    } catch (const std::exception& e) {
        platform::Log::error(std::string("LevelController: no level catalogue: ") + e.what());
    }

    platform::Preferences& prefs = engine().prefs();
    // A stored key wins over the catalogue, and only 1 means locked. A missing key is written with
    // the catalogue's first state, so a later change of lockedAtFirstRun does not affect a store
    // that already has the key.
    for (LevelsInfo& info : levelInfos) {
        const std::string key = PrefKeys::levelLockKey(info.Name);
        if (prefs.hasKey(key))
            info.Lock = prefs.getInt(key) == 1;
        else
            writePreference(prefs, key, info.Lock ? 1 : 0);
    }

    ActiveWaveOption.clear();
    if (GC->Single)
        ActiveWaveOption.emplace_back("Single");
    if (GC->Double)
        ActiveWaveOption.emplace_back("Double");
    if (GC->Wave)
        ActiveWaveOption.emplace_back("Wave");
    if (ActiveWaveOption.empty() && !GC->demo)
        platform::Log::warning("LevelController: Single, Double and Wave are all off; the "
                               "scheduler's jobs will place nothing");
    // Only the name is checked, not the switches: a firstJob of "Wave" opens the run even when
    // GC->Wave is off.
    if (firstJob != "Single" && firstJob != "Double" && firstJob != "Wave") {
        platform::Log::error("LevelController: firstJob \"" + firstJob +
                             "\" is none of \"Single\", \"Double\" and \"Wave\"; the run "
                             "opens with \"Double\"");
        firstJob = "Double";
    }
    Jobs.reserve(8);
    // A start area lists each contact point of the vehicles in it; a jam at a start can hold
    // a few vehicles, each with several points.
    startAreaHits_.reserve(64);
}

void LevelController::onStart() {
    if (!GC)
        return;
    // A wait of 0 lets the job place its vehicles in the first update.
    queueJob({0.0f, GC->demo ? "Demo" : firstJob, 0});
}

void LevelController::onUpdate() {
    if (GC) {
        // Jobs run before the difficulty step, so a job created in this frame still draws its wait
        // from the old range, and the extra second of a step goes to the job that is in front
        // afterwards.
        RunJobs();
        SwitchDifficulty();
    }
    if (engine().debugDraw().overlayEnabled())
        DrawLanes();
}

const LevelsInfo* LevelController::GetLevelInfo(const std::string& levelName) const {
    for (const LevelsInfo& info : levelInfos)
        if (info.Name == levelName)
            return &info;
    return nullptr;
}

LevelsInfo* LevelController::GetLevelInfo(const std::string& levelName) {
    // Casting const away is sound here because this overload runs on a non-const controller, whose
    // table is not const either.
    return const_cast<LevelsInfo*>(std::as_const(*this).GetLevelInfo(levelName));
}

LevelsInfo* LevelController::GetNextLevel() {
    const LevelsInfo* current = GetLevelInfo(currentLevelName);
    if (!current)
        return nullptr;
    // No counts from 1, which makes it the zero-based index of the following level: the first
    // level has No 1 and its successor sits at index 1. In a table of 7 the last level has No 7,
    // which is out of range and gives nullptr.
    const int next = current->No;
    if (next < 0 || next >= static_cast<int>(levelInfos.size()))
        return nullptr;
    return &levelInfos[static_cast<std::size_t>(next)];
}

bool LevelController::IsLevelLock(const std::string& levelName) const {
    const LevelsInfo* info = GetLevelInfo(levelName);
    // A name that is not in the table counts as locked.
    return !info || info->Lock;
}

bool LevelController::IsLevelLock(int levelIndex) const {
    // An index outside the table gives false, unlike an unknown name, so false does not prove that
    // the level exists.
    if (levelIndex < 0 || levelIndex >= static_cast<int>(levelInfos.size()))
        return false;
    return levelInfos[static_cast<std::size_t>(levelIndex)].Lock;
}

void LevelController::UnlockLevel(const std::string& levelName) {
    for (LevelsInfo& info : levelInfos)
        if (info.Name == levelName)
            unlock(info);
}

void LevelController::UnlockAllLevels() {
    for (LevelsInfo& info : levelInfos)
        unlock(info);
}

void LevelController::unlock(LevelsInfo& info) {
    // Stored first: a level opens in play only once the store keeps it open.
    if (!writePreference(engine().prefs(), PrefKeys::levelLockKey(info.Name), 0))
        return;
    // Unlocking an open level writes the store again but sends no second event.
    const bool wasLocked = info.Lock;
    info.Lock = false;
    if (wasLocked)
        GameEvents::emit(engine(), "unlock", {{"level", info.Name}});
}

std::optional<std::string> LevelController::GetLeaderboardID() const {
    // A player's level has a local board of its own, by its file's hash.
    if (isPlayerLevelScene(currentLevelName))
        return currentLevelName;
    const LevelsInfo* info = GetLevelInfo(currentLevelName);
    if (!info)
        return std::nullopt;
    // GetLevelInfo returns a pointer into levelInfos, so the difference is the entry's index. An
    // empty leaderboard id gives nullopt, the same as no entry.
    const auto i = static_cast<std::size_t>(info - levelInfos.data());
    if (i < levelLeaderboardIds.size() && !levelLeaderboardIds[i].empty())
        return levelLeaderboardIds[i];
    return std::nullopt;
}

// Tops up the queue before the flag is set, because NewJob does nothing once it is. A queue of one
// job grows to five; from then on finished jobs get no successor and the traffic runs out. A
// second call adds nothing.
void LevelController::GameOverEvent() {
    if (Jobs.size() <= 1)
        for (int i = 0; i < 4; ++i)
            NewJob();
    gameOverFlag = true;
}

void LevelController::queueJob(SpawnJobStruct job) {
    // The event is sent first, since the move below takes the job's contents away.
    if (GameEvents::listening(engine()))
        GameEvents::emit(engine(), "job", {{"name", job.Name}, {"wait", job.WaitTime}});
    Jobs.push_back(std::move(job));
}

void LevelController::NewJob() {
    if (gameOverFlag)
        return;
    SpawnJobStruct job;
    job.Repeat = 0;
    if (GC->demo) {
        job.WaitTime = 4.0f;
        job.Name = "Demo";
    } else {
        const WaitRange range = waitRange(GC->difficulty);
        job.WaitTime = engine().random().range(range.min, range.max);
        // The upper end of an integer range is excluded, so the draw is always a valid index. The
        // list is tested first because an empty one has no element to pick.
        if (!ActiveWaveOption.empty())
            job.Name = ActiveWaveOption[static_cast<std::size_t>(
                engine().random().range(0, static_cast<int>(ActiveWaveOption.size())))];
    }
    queueJob(std::move(job));
}

// Works on the front job alone. An early return after its wait leaves the job in front with its
// wait used up, so the next frame tries again; reaching the end of the function counts as one
// completed run.
void LevelController::RunJobs() {
    if (Jobs.empty())
        return;
    // Only the front job's wait runs down, so the waits of queued jobs follow one another. The
    // frame that brings it to 0 still returns, and placing starts with the next one.
    if (Jobs.front().WaitTime > 0.0f) {
        Jobs.front().WaitTime -= engine().time().deltaTime();
        return;
    }

    // Placing a vehicle runs its enable steps, so the queue is not held by reference meanwhile.
    const std::string name = Jobs.front().Name;
    const int lanes = static_cast<int>(Position.size());
    platform::Random& random = engine().random();
    if (name == "Wave") {
        // The first lane that cannot take a vehicle ends this frame's attempt, and the next
        // attempt begins again at lane 0.
        for (int i = 0; i < lanes; ++i)
            if (!addVehicleOnLane(i))
                return;
    } else if (name == "Double") {
        // The redraw loop below could never end with a single lane, as b would always equal a.
        if (lanes < 2) {
            reportUnfitScene("a \"Double\" job needs at least two lanes");
            return;
        }
        const int a = random.range(0, lanes);
        int b = random.range(0, lanes);
        while (b == a)
            b = random.range(0, lanes);
        // The result for lane b is not looked at: lane a alone decides whether the job is done or
        // tried again.
        addVehicleOnLane(b);
        if (!addVehicleOnLane(a))
            return;
    } else if (name == "Single") {
        if (lanes < 1) {
            reportUnfitScene("a \"Single\" job needs at least one lane");
            return;
        }
        if (!addVehicleOnLane(random.range(0, lanes)))
            return;
    } else if (name == "Demo") {
        if (lanes < 4) {
            reportUnfitScene("a \"Demo\" job needs at least four lanes");
            return;
        }
        // The draw is 0 or 1 and chooses between lanes 0 and 1 and lanes 2 and 3. Both results are
        // ignored, so a demo job is done even if a start area was taken.
        if (random.range(0, 2) == 1) {
            addVehicleOnLane(2);
            addVehicleOnLane(3);
        } else {
            addVehicleOnLane(0);
            addVehicleOnLane(1);
        }
    }

    // Tested again because placing vehicles has run other code since the first test.
    if (Jobs.empty())
        return;
    // Repeat 0 and Repeat 1 both mean one run. Repeat 2 goes to 1 and the job stays, to run again
    // without a new wait, then goes to 0 and is removed.
    if (Jobs.front().Repeat >= 1)
        --Jobs.front().Repeat;
    if (Jobs.front().Repeat == 0) {
        // The successor goes to the back before the front is erased, so the queue keeps its length
        // until the game is over.
        NewJob();
        Jobs.erase(Jobs.begin());
    }
}

// Moves up at most one step per frame, and Hard is the last step reached here. The limits are
// total time played, not time at a difficulty: a run that begins at Easy stays there until
// gameTime is above 60, while one that begins at VeryEasy has already stepped once after 30.
void LevelController::SwitchDifficulty() {
    if (GC->demo)
        return;
    const float played = GC->gameTime;
    LevelDifficulty& difficulty = GC->difficulty;
    bool stepped = true;
    if (played > 30.0f && difficulty == LevelDifficulty::VeryEasy)
        difficulty = LevelDifficulty::Easy;
    else if (played > 60.0f && difficulty == LevelDifficulty::Easy)
        difficulty = LevelDifficulty::Medium;
    else if (played > 120.0f && difficulty == LevelDifficulty::Medium)
        difficulty = LevelDifficulty::Hard;
    else
        stepped = false;
    if (!stepped)
        return;
    // Traffic pauses one extra second at each step.
    if (!Jobs.empty())
        Jobs.front().WaitTime += 1.0f;
    if (GameEvents::listening(engine()))
        GameEvents::emit(engine(), "difficulty", {{"value", levelDifficultyName(difficulty)}});
}

// False means that the start area is taken or there is no pool to draw from. True does not promise
// a vehicle, since placeVehicle returns quietly when the pool's spawn gives none.
bool LevelController::AddVehicle(const PositionStruct& lane) {
    if (!startAreaFree(lane))
        return false;
    platform::ObjectPool* pool = GC ? GC->getRandomPool() : nullptr;
    if (!pool)
        return false;
    placeVehicle(lane, laneIndexOf(lane), *pool);
    return true;
}

bool LevelController::AddVehicle(const PositionStruct& lane, const std::string& poolName) {
    if (!startAreaFree(lane))
        return false;
    if (!GC)
        return false;
    placeVehicle(lane, laneIndexOf(lane), GC->getPool(poolName));
    return true;
}

// The index is not checked here; the branches of RunJobs compare it with the number of lanes
// first.
bool LevelController::addVehicleOnLane(int laneIndex) {
    return AddVehicle(Position[static_cast<std::size_t>(laneIndex)]);
}

bool LevelController::startAreaFree(const PositionStruct& lane) {
    // The quaternion is the identity, so the box stays aligned with the world axes whatever way
    // the lane runs. The hit list is a member that is reused between calls to spare allocations.
    engine().physics().overlapBox(lane.Start, startRectProtection,
                                  glm::quat(1.0f, 0.0f, 0.0f, 0.0f), kStartAreaLayerMask,
                                  startAreaHits_);
    return startAreaHits_.empty();
}

void LevelController::placeVehicle(const PositionStruct& lane, int laneIndex,
                                   platform::ObjectPool& pool) {
    const glm::vec3 along = lane.End - lane.Start;
    // A lane whose ends coincide has no direction to look along, so its vehicle keeps the identity
    // rotation.
    const glm::quat facing = glm::length2(along) > 0.0f ? platform::lookRotation(along)
                                                        : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    platform::Object* vehicle = pool.spawn(lane.Start, facing);
    if (!vehicle)
        return;
    if (auto* engineBehaviour = vehicle->getComponent<Vehicle::Engine>()) {
        engineBehaviour->SetPosition(lane);
    } else if (!missingEngineReported_) {
        // One flag serves all pools: only the first template found without an engine is logged.
        // The vehicle is still activated below.
        missingEngineReported_ = true;
        platform::Log::error("LevelController: the template of pool '" + pool.name() +
                             "' has no vehicle engine; its copies get no lane");
    }
    // Comes after SetPosition, so whatever runs on activation already finds the lane.
    vehicle->setActive(true);
    if (GameEvents::listening(engine()))
        GameEvents::emit(engine(), "spawn",
                         {{"id", GameEvents::objectId(engine(), vehicle)},
                          {"pool", pool.name()},
                          {"lane", laneIndex}});
}

// Compares addresses, not values: two lanes with equal points stay distinct, and a lane that is
// not an element of Position gives -1, which the spawn event then carries.
int LevelController::laneIndexOf(const PositionStruct& lane) const {
    for (std::size_t i = 0; i < Position.size(); ++i)
        if (&Position[i] == &lane)
            return static_cast<int>(i);
    return -1;
}

// The job that cannot run stays in front and calls this every frame, so the flag keeps the log to
// one message per controller.
void LevelController::reportUnfitScene(const char* problem) {
    if (unfitSceneReported_)
        return;
    unfitSceneReported_ = true;
    platform::Log::error(std::string("LevelController: ") + problem + "; this scene has " +
                         std::to_string(Position.size()) + ", so the job waits for good");
}

void LevelController::DrawLanes() const {
    for (const PositionStruct& lane : Position)
        drawLane(engine().debugDraw(), lane, startRectProtection);
}
