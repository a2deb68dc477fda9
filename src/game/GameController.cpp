/*
 * Carries one run of a scene from set-up to its counted score. onCreate finds the sibling
 * components, then claims a daily run, zeroes the score, builds the vehicle pools, reads the best
 * and applies the volumes. During play updateScore changes the score, and getRandomPool and
 * getPool hand out pools. gameOver and leaveRun both end the run through gameOverFlag, which lets
 * the score count once and stops updateScore and the clock. dailyDate_ decides which best and
 * which board the score goes to, so it must be set before either is used.
 */
#include "game/GameController.h"

#include <string>

#include "common/BestScore.h"
#include "common/GameEvents.h"
#include "common/PrefKeys.h"
#include "common/PreferenceWrite.h"
#include "levels/DailyChallenge.h"
#include "levels/LevelController.h"
#include "levels/LevelsInfo.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Services.h"
#include "platform/pool/ObjectPool.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneManager.h"
#include "platform/social/Leaderboard.h"
#include "platform/widgets/Text.h"
#include "ui/GUIController.h"

namespace {
constexpr int kPoolSize = 10;
// Each active kind of vehicle makes kPoolSize copies at once; a level has a handful of kinds, so
// this is far above any real level and keeps a damaged scene from making copies until memory
// runs out.
constexpr std::size_t kMaxPools = 64;
constexpr char kUnlockMessage[] = "You have unlocked new levels";

// The match is exact and case-sensitive: a pool named "Police2" would count as ordinary.
bool isEmergencyPool(const std::string& name) {
    return name == "Ambulance" || name == "Police";
}
} // namespace

void GameController::describe(platform::FieldTable<GameController>& t) {
    using G = GameController;
    t.field("musicVolume", &G::musicVolume)
        .field("soundVolume", &G::soundVolume)
        .field("score", &G::score)
        .field("difficulty", &G::difficulty)
        .field("Single", &G::Single)
        .field("Double", &G::Double)
        .field("Wave", &G::Wave)
        .field("people", &G::people)
        .field("cityPopulation", &G::cityPopulation)
        .field("peopleOnLevel", &G::peopleOnLevel)
        .field("carOnLevel", &G::carOnLevel)
        .field("Night", &G::Night)
        .field("CarSettingsOverwrite", &G::CarSettingsOverwrite)
        .field("demo", &G::demo)
        .field("CarAvoidFrontCrash", &G::CarAvoidFrontCrash)
        .field("pause", &G::pause)
        .field("disableGameOver", &G::disableGameOver)
        .field("backgroundMusic", &G::backgroundMusic)
        .field("sirenFx", &G::sirenFx)
        .field("brakingFx", &G::brakingFx)
        .field("crashFx", &G::crashFx)
        .field("Beep1", &G::Beep1)
        .field("Beep2", &G::Beep2)
        .field("gameTime", &G::gameTime)
        .field("TargetFPS", &G::TargetFPS);
    // The two volume names are overloaded as a const getter and a setter, so a plain member
    // pointer would be ambiguous; the casts pick the setter that takes a float.
    t.method("updateScore", &G::updateScore)
        .method("pauseGame", &G::pauseGame)
        .method("resumeGame", &G::resumeGame)
        .method("resetScene", &G::resetScene)
        .method("ShowLeaderboard", &G::ShowLeaderboard)
        .method("setMusicVolume", static_cast<void (G::*)(float)>(&G::setMusicVolume))
        .method("setSoundVolume", static_cast<void (G::*)(float)>(&G::setSoundVolume));
}

void GameController::onCreate() {
    engine().time().setTargetFrameRate(30);

    LC = object().getComponent<LevelController>();
    GUIC = object().getComponent<GUIController>();
    // The menu's controller has no interface of its own but still needs its pools (the demo
    // traffic) and the stored volumes; a level's controller cannot run without one.
    const bool playsLevel = GUIC || (LC && !LC->currentLevelName.empty());
    guiObj = scene().find("GUI");
    if (!guiObj && playsLevel)
        throw platform::Error("GUI gameObject is misssing");
    if (!GUIC && playsLevel)
        throw platform::Error("GUI controller is misssing");
    // Each lookup accepts a null from the one before, so a menu scene without a GUI ends with a
    // null scoreTextObject, which setScoreText skips.
    platform::Object* scoreObject = guiObj ? guiObj->findChild("Score") : nullptr;
    scoreTextObject = scoreObject ? scoreObject->getComponent<platform::Text>() : nullptr;
    if (!scoreTextObject && playsLevel)
        throw platform::Error("Missing score text component");

    // This must come before readBest: it sets dailyDate_, which chooses the record to read. The
    // other way round, a daily run would be measured against the level's ordinary best.
    claimDailyRun();
    // Zero means reset here. nextLevel is still null until onStart, so this call cannot unlock a
    // level.
    updateScore(0);
    createPools();
    readBest();

    platform::Preferences& prefs = engine().prefs();
    // A default is stored only when its key is missing, so an earlier choice by the player wins
    // over the scene's own volume fields.
    if (!prefs.hasKey(PrefKeys::kMusicVolume))
        writePreference(prefs, PrefKeys::kMusicVolume, musicVolume);
    if (!prefs.hasKey(PrefKeys::kSoundVolume))
        writePreference(prefs, PrefKeys::kSoundVolume, soundVolume);
    // A store that took no first value still plays at the defaults.
    setSoundVolume(prefs.getFloat(PrefKeys::kSoundVolume, soundVolume));
    setMusicVolume(prefs.getFloat(PrefKeys::kMusicVolume, musicVolume));
}

void GameController::createPools() {
    poolInstances.clear();
    for (const ObjectOnLevel& entry : carOnLevel) {
        if (!entry.active)
            continue;
        if (!entry.obj) {
            // A pool without a template could hand out nothing; the other pools still serve.
            platform::Log::error("GameController: carOnLevel entry '" + entry.name +
                                 "' is active but has no template (obj); no pool made for it");
            continue;
        }
        // Tested before the push, so at most 64 pools exist and the next usable entry ends the
        // loop. Entries that are inactive, lack a template or failed to build do not count towards
        // the limit. With ten copies each, the first fill stays within 640 vehicles.
        if (poolInstances.size() == kMaxPools) {
            platform::Log::error("GameController: more than " + std::to_string(kMaxPools) +
                                 " active carOnLevel entries; '" + entry.name +
                                 "' and the ones after it get no pool");
            break;
        }
        PoolObject slot;
        slot.name = entry.name;
        // A template that throws costs only its own pool: the slot is dropped without being
        // pushed, and later entries still get their turn.
        try {
            slot.pool = std::make_unique<platform::ObjectPool>(engine(), entry.obj, entry.name,
                                                               kPoolSize, true);
        } catch (const std::exception& e) {
            platform::Log::error("GameController: cannot make the pool '" + entry.name +
                                 "': " + e.what());
            continue;
        }
        poolInstances.push_back(std::move(slot));
    }
}

void GameController::onEnable() {
    // The callback holds a raw this, so the id is kept for onDisable to unsubscribe; a
    // subscription that outlived the component would call into a dead object.
    sceneLoadedSubscription_ = engine().sceneLoaded().subscribe([this](platform::Scene&) {
        // The score is zeroed directly, not through updateScore, which would refuse once
        // gameOverFlag is set.
        const bool changed = score != 0;
        score = 0;
        setScoreText();
        if (changed && GameEvents::listening(engine()))
            GameEvents::emit(engine(), "score", {{"score", score}});
    });
}

void GameController::onDisable() {
    if (sceneLoadedSubscription_ != 0)
        engine().sceneLoaded().unsubscribe(sceneLoadedSubscription_);
    // Zero stands for no subscription, so a second onDisable in a row unsubscribes nothing.
    sceneLoadedSubscription_ = 0;
}

void GameController::onStart() {
    // pauseGame sets the scale to 0; setting it here starts the run at normal speed even if the
    // last scene was left while paused.
    engine().time().setTimeScale(1.0f);
    if (backgroundMusic)
        engine().sound().playMusic(backgroundMusic, musicVolume, true, false, 0.0f, 0.0f);
    nextLevel = LC ? LC->GetNextLevel() : nullptr;
}

void GameController::onUpdate() {
    if (!gameOverFlag)
        gameTime += engine().time().deltaTime();
}

void GameController::updateScore(int increase) {
    if (gameOverFlag)
        return;
    const int before = score;
    // With a score of 7, an increase of 3 gives 10 and an increase of 0 gives 0. A negative
    // increase subtracts, with no lower limit.
    if (increase != 0)
        score += increase;
    else
        score = 0;
    setScoreText();
    // Comparing with the old value means that resetting a score already at 0 rewrites the text but
    // emits no event.
    if (score != before && GameEvents::listening(engine()))
        GameEvents::emit(engine(), "score", {{"score", score}});

    // An unlock whose store write failed leaves the level locked: the next score change retries.
    if (nextLevel && nextLevel->Lock && score >= nextLevel->ReachScoreToUnlock) {
        // Lock is read again after the call, so the message appears only if the unlock took
        // effect. From then on the outer test is false and the message is not repeated.
        LC->UnlockLevel(nextLevel->Name);
        if (!nextLevel->Lock && GUIC)
            GUIC->ShowNotification(kUnlockMessage);
    }
}

void GameController::setScoreText() {
    if (scoreTextObject)
        scoreTextObject->setText("Score: " + std::to_string(score));
}

void GameController::claimDailyRun() {
    platform::Preferences& prefs = engine().prefs();
    if (!prefs.hasKey(DailyChallenge::kRunKey))
        return;
    // Demo mode or an absent LevelController gives an empty name, which the test below refuses, so
    // the mark is then cleared.
    const std::string level = (LC && !demo) ? LC->currentLevelName : std::string();
    const std::optional<DailyRun> run = DailyRun::parse(prefs.getString(DailyChallenge::kRunKey));
    if (run && !level.empty() && run->level == level) {
        // Before any draw of the level: the day's traffic is the same for everyone. The key
        // stays, so a restart plays the day again.
        dailyDate_ = run->date;
        engine().random().reseed(DailyChallenge::seedOf(dailyDate_));
        if (GameEvents::listening(engine()))
            GameEvents::emit(engine(), "daily", {{"date", dailyDate_}, {"level", level}});
        return;
    }
    try {
        // A mark that does not parse or names another level is dropped. Left in place, one naming
        // level B would turn a later ordinary start of B into a daily run. If the delete fails,
        // the present run still goes on as an ordinary one.
        prefs.deleteKey(DailyChallenge::kRunKey);
    } catch (const std::exception& e) {
        platform::Log::error(std::string("GameController: the daily challenge mark is not "
                                         "cleared: ") +
                             e.what());
    }
}

std::optional<std::string> GameController::leaderboardId() const {
    if (!dailyDate_.empty())
        return DailyChallenge::boardOf(dailyDate_);
    return LC ? LC->GetLeaderboardID() : std::nullopt;
}

void GameController::readBest() {
    // Demo traffic behind the menu is no run of a level.
    bestLevel_ = (LC && !demo) ? LC->currentLevelName : std::string();
    // The day's board name replaces the level's as the key of the best. An empty name stays empty,
    // so demo mode neither reads nor stores a best.
    if (!bestLevel_.empty() && !dailyDate_.empty())
        bestLevel_ = DailyChallenge::boardOf(dailyDate_);
    // Both values start equal, which keeps isNewBest() false until submitBest changes bestScore_
    // alone.
    if (!bestLevel_.empty())
        bestScore_ = previousBest_ = BestScore::read(engine().prefs(), bestLevel_);
}

void GameController::submitBest() {
    if (bestLevel_.empty() || !BestScore::submit(engine().prefs(), bestLevel_, score))
        return;
    // previousBest_ keeps the old value for comparison: after a best of 40 and a run of 55 the two
    // hold 55 and 40.
    bestScore_ = score;
    if (GameEvents::listening(engine())) {
        nlohmann::json data = {{"score", score}, {"previous", previousBest_}};
        if (!dailyDate_.empty())
            data["daily"] = dailyDate_;
        GameEvents::emit(engine(), "best", data);
    }
}

void GameController::pauseGame() {
    engine().time().setTimeScale(0.0f);
    pause = true;
}

void GameController::resumeGame() {
    engine().time().setTimeScale(1.0f);
    pause = false;
}

void GameController::gameOver() {
    if (disableGameOver || gameOverFlag)
        return;
    // Set before anything else is called, so a call that leads back here returns at once and the
    // score is not counted twice.
    gameOverFlag = true;
    GameEvents::emit(engine(), "game_over", {{"score", score}, {"gameTime", gameTime}});

    // Counted before the dialog opens, so getBestScore() and isNewBest() already reflect this run
    // by then.
    countScore();
    if (GUIC)
        GUIC->ShowGameOverDialog();
    if (LC)
        LC->GameOverEvent();
}

void GameController::leaveRun() {
    if (demo || gameOverFlag)
        return;
    // gameOver sets the same flag, so leaving after a game over does not count the run again.
    // disableGameOver is not consulted here: such a run still counts when it is left.
    gameOverFlag = true;
    GameEvents::emit(engine(), "run_left", {{"score", score}, {"gameTime", gameTime}});
    countScore();
}

void GameController::countScore() {
    submitBest();
    platform::Leaderboard* board = engine().services().leaderboard();
    // Wherever a leaderboard service is present: the local board on the desktop keeps scores too.
    if (board && board->isSignedIn()) {
        if (std::optional<std::string> id = leaderboardId())
            board->reportScore(static_cast<std::int64_t>(score), *id, [](bool) {});
    }
}

platform::ObjectPool* GameController::getRandomPool() {
    if (poolInstances.empty()) {
        // The flag limits the warning to one per controller, so repeated spawn attempts do not
        // fill the log.
        if (!poolWarningGiven_)
            platform::Log::warning("GameController: no vehicle pool in this scene; nothing spawns");
        poolWarningGiven_ = true;
        return nullptr;
    }
    const int count = static_cast<int>(poolInstances.size());
    // The result is used as an index without a check, so the upper bound must be exclusive: three
    // pools give 0, 1 or 2.
    int index = engine().random().range(0, count);
    if (LC && LC->unstoppableCounter > 0) {
        // The redraw would never end in a scene of emergency pools only: refuse instead.
        bool anyOrdinary = false;
        for (const PoolObject& p : poolInstances)
            anyOrdinary = anyOrdinary || !isEmergencyPool(p.name);
        if (!anyOrdinary)
            return nullptr;
        // Drawing again, rather than stepping to the next pool, keeps the ordinary pools equally
        // likely. With Ambulance, Car and Taxi, a draw of 0 is repeated until it gives 1 or 2.
        // Each repeat uses up a random number, so changing this loop changes the traffic of a
        // daily run.
        while (isEmergencyPool(poolInstances[static_cast<std::size_t>(index)].name))
            index = engine().random().range(0, count);
    }
    return poolInstances[static_cast<std::size_t>(index)].pool.get();
}

platform::ObjectPool& GameController::getPool(const std::string& name) {
    // If two pools share a name, the one earlier in carOnLevel is returned.
    for (PoolObject& p : poolInstances)
        if (p.name == name)
            return *p.pool;
    throw platform::Error("Pool with specific name not exist");
}

void GameController::resetScene() {
    engine().time().setTimeScale(1.0f);
    engine().scenes().loadScene(scene().name());
}

void GameController::ShowLeaderboard() {
    platform::Leaderboard* board = engine().services().leaderboard();
    if (!board)
        return;
    if (std::optional<std::string> id = leaderboardId())
        board->showLeaderboard(*id);
}

void GameController::setMusicVolume(float volume) {
    engine().sound().setGlobalMusicVolume(volume);
    musicVolume = volume;
    // The sound manager and the field already hold the new volume, so a failed write loses only
    // the stored copy.
    writePreference(engine().prefs(), PrefKeys::kMusicVolume, volume);
}

void GameController::setSoundVolume(float volume) {
    engine().sound().setGlobalSoundsVolume(volume);
    soundVolume = volume;
    writePreference(engine().prefs(), PrefKeys::kSoundVolume, volume);
}
