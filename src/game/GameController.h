#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/CarSettingsOverwriteStruct.h"
#include "game/ObjectOnLevel.h"
#include "game/PoolObject.h"
#include "levels/LevelDifficulty.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/scene/AudioClip.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class Object;
class ObjectPool;
class Text;
} // namespace platform

class GUIController;
class LevelController;
struct LevelsInfo;

// Owner of one run in a scene: score and its text, unlocking the next level, the vehicle pools,
// pause, game over, the two volumes and the time played. Lives on the object "GameController"
// beside the LevelController and (in level scenes) the GUIController.
class GameController : public platform::Behaviour {
public:
    float musicVolume = 0.5f;
    float soundVolume = 0.5f;
    int score = 0;
    LevelDifficulty difficulty = LevelDifficulty::Easy;
    // Job kinds the spawn scheduler may choose.
    bool Single = true;
    bool Double = true;
    bool Wave = true;
    bool people = false;
    int cityPopulation = 10;
    std::vector<ObjectOnLevel> peopleOnLevel;
    // The scene's vehicle templates; one pool of ten copies per active entry.
    std::vector<ObjectOnLevel> carOnLevel{ObjectOnLevel{}};
    bool Night = false;
    CarSettingsOverwriteStruct CarSettingsOverwrite;
    // Demo mode: no scoring, no game over, no taps, fixed difficulty, "Demo" jobs only.
    bool demo = false;
    bool CarAvoidFrontCrash = false;
    // Set while paused; vehicles skip their physics work.
    bool pause = false;
    bool disableGameOver = false;
    const platform::AudioClip* backgroundMusic = nullptr;
    const platform::AudioClip* sirenFx = nullptr;
    const platform::AudioClip* brakingFx = nullptr;
    const platform::AudioClip* crashFx = nullptr;
    const platform::AudioClip* Beep1 = nullptr;
    const platform::AudioClip* Beep2 = nullptr;
    // Seconds of game time played in this run; stands still while paused and after game over.
    float gameTime = 0.0f;
    int TargetFPS = 30;
    GUIController* GUIC = nullptr;

    static void describe(platform::FieldTable<GameController>& t);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    void onUpdate() override;

    // 0 resets the score, anything else adds to it; updates the text and may unlock the next
    // level. Does nothing after game over.
    void updateScore(int increase);
    void pauseGame();
    void resumeGame();
    // The first call ends the run (unless disableGameOver): dialog, leaderboard report, and the
    // scheduler's last jobs. Later calls do nothing.
    void gameOver();
    // A run left before its game over (to the menu, to another level, or restarted) is over all
    // the same: its score counts for the best and the boards as at game over, with no dialog.
    // Emits "run_left". Does nothing in demo mode or after game over.
    void leaveRun();
    // A random vehicle pool, never an emergency one while one is on the road. nullptr when the
    // scene has no pool to offer (no active template, or only emergency pools while one drives).
    platform::ObjectPool* getRandomPool();
    // The pool of that exact name; raises platform::Error "Pool with specific name not exist".
    platform::ObjectPool& getPool(const std::string& name);
    void resetScene();
    bool getGameOverFlag() const { return gameOverFlag; }
    LevelController* getLevelController() const { return LC; }
    void ShowLeaderboard();
    // The level's stored best: before the run, and after a game over that beat it, the new one.
    int getBestScore() const { return bestScore_; }
    // The best before this run; differs from getBestScore() only after a new best.
    int getPreviousBest() const { return previousBest_; }
    bool isNewBest() const { return bestScore_ != previousBest_; }
    // The day ("YYYY-MM-DD") whose challenge this run plays, or empty for an ordinary run. A
    // daily run plays the day's seed and keeps its best and its scores on the day's board.
    const std::string& dailyDate() const { return dailyDate_; }

    // Read-write volume properties: writing sets the sound manager's global volume, stores the
    // value and keeps it in musicVolume / soundVolume.
    float setMusicVolume() const { return musicVolume; }
    void setMusicVolume(float volume);
    float setSoundVolume() const { return soundVolume; }
    void setSoundVolume(float volume);

    const std::vector<PoolObject>& pools() const { return poolInstances; }

private:
    void createPools();
    void setScoreText();
    void readBest();
    void submitBest();
    // The run's score goes to the stored best and the signed-in leaderboard.
    void countScore();
    void claimDailyRun();
    // The board this run's score goes to: the day's in a daily run, else the level's.
    std::optional<std::string> leaderboardId() const;

    platform::Object* guiObj = nullptr;
    platform::Text* scoreTextObject = nullptr;
    std::vector<PoolObject> poolInstances;
    LevelController* LC = nullptr;
    bool gameOverFlag = false;
    LevelsInfo* nextLevel = nullptr;
    platform::SubscriptionId sceneLoadedSubscription_ = 0;
    bool poolWarningGiven_ = false;
    std::string bestLevel_;
    int bestScore_ = 0;
    int previousBest_ = 0;
    std::string dailyDate_;
};
