/*
 * Runs the main menu: onCreate looks up the dialogs, sliders and controller, onStart uses them to
 * fill in locks, best scores and volumes and opens the main dialog, and the handlers registered in
 * describe do the rest. Dialog changes and level loads run as routines that wait in real time. The
 * selection counts the catalogue's levels first and the player's own after them, so LoadLevel and
 * ScoreBoard ask selectedPlayerLevel before they treat it as a catalogue index. Objects the scene
 * lacks stay null and are tested for where they are used.
 */
#include "ui/MainMenuGUI.h"

#include <string>

#include "common/BestScore.h"
#include "common/DebugUnlock.h"
#include "common/PrefKeys.h"
#include "game/GameController.h"
#include "levels/DailyChallenge.h"
#include "levels/LevelController.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Services.h"
#include "platform/core/Time.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneManager.h"
#include "platform/social/Leaderboard.h"
#include "platform/tween/TweenManager.h"
#include "platform/widgets/Dropdown.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Scrollbar.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "ui/AsynchronousLoad.h"
#include "ui/BestScoreText.h"
#include "ui/DailyChallengeEntry.h"
#include "ui/DialogTransition.h"
#include "ui/LevelCarousel.h"
#include "ui/PlayerLevelCards.h"

namespace {
// Drop-down options and the engine quality levels they stand for.
constexpr int kQualityLevels[] = {0, 2, 5};
// An index into kQualityLevels, not a quality level: option 2 stands for level 5.
constexpr int kFirstRunOption = 2;

// The way back from a stored level to its option: 5 gives 2, while a level outside the table, such
// as 3, gives -1.
int optionOf(int level) {
    for (int i = 0; i < 3; ++i)
        if (kQualityLevels[i] == level)
            return i;
    return -1;
}
} // namespace

void MainMenuGUI::describe(platform::FieldTable<MainMenuGUI>& t) {
    using M = MainMenuGUI;
    t.field("levelScrollRect", &M::levelScrollRect)
        .field("notifySound", &M::notifySound)
        .field("lockedSound", &M::lockedSound)
        .field("levelContainer", &M::levelContainer)
        .field("VersionTxt", &M::VersionTxt)
        .field("socialServiceText", &M::socialServiceText)
        .field("UnlockDebugSteps", &M::UnlockDebugSteps);
    t.method("ShowOption", &M::ShowOption)
        .method("ShowMain", &M::ShowMain)
        .method("ShowLevel", &M::ShowLevel)
        .method("ShowMainCloseLevel", &M::ShowMainCloseLevel)
        .method("LevelScrollRight", &M::LevelScrollRight)
        .method("LevelScrollLeft", &M::LevelScrollLeft)
        .method("LoadLevel", &M::LoadLevel)
        .method("PlayDaily", &M::PlayDaily)
        .method("ScoreBoard", &M::ScoreBoard)
        .method("ChangeQualitySettings", &M::ChangeQualitySettings)
        .method("setSoundVolume", &M::setSoundVolume)
        .method("setMusicVolume", &M::setMusicVolume)
        .method("ExitApp", &M::ExitApp)
        .method("Share", &M::Share)
        .method("TriggerStartBtnEvent", &M::TriggerStartBtnEvent)
        .method("UnlockDebug", &M::UnlockDebug)
        .method("VersionTapped", &M::VersionTapped)
        .method("Back", &M::Back);
}

// Accepts a null root, so a scene without "GUI" costs a log line per dialog and leaves the
// pointers null.
platform::Animator* MainMenuGUI::animatorAt(platform::Object* root, const char* path) {
    platform::Object* o = root ? root->findChild(path) : nullptr;
    auto* animator = o ? o->getComponent<platform::Animator>() : nullptr;
    if (!animator)
        platform::Log::error(std::string("MainMenuGUI: no Animator on \"") + path + "\"");
    return animator;
}

void MainMenuGUI::onCreate() {
    _PD_MAIN = animatorAt(&object(), "MainMenuDialog");
    _PD_OPTIONS = animatorAt(&object(), "Options");
    _PD_LEVEL = animatorAt(&object(), "Levels");
    platform::Object* gui = scene().find("GUI");
    _PD_NOTIFY = animatorAt(gui, "Notification");
    _PD_LOADER = animatorAt(gui, "LoadingDialog");
    if (platform::Object* bar = gui ? gui->findChild("LoadingDialog/Loader") : nullptr)
        loader = &bar->transform();
    auto slider = [this](const char* path) -> platform::Slider* {
        platform::Object* o = object().findChild(path);
        return o ? o->getComponent<platform::Slider>() : nullptr;
    };
    soundSlider = slider("Options/SoundSlider");
    musicSlider = slider("Options/MusicSlider");
    if (platform::Object* controller = scene().find("GameController"))
        GC = controller->getComponent<GameController>();
    if (!loader || !soundSlider || !musicSlider || !GC)
        platform::Log::error("MainMenuGUI: the menu scene lacks the loading bar, a volume slider "
                             "or the GameController");

    // Read before onStart, which builds the cards from this list. The order matters:
    // selectedPlayerLevel turns the selection into an index into it.
    playerCards_ = PlayerLevelShelf::cards(engine().assets());
    // The scene's own heading is remembered here because showHeading overwrites it and has to be
    // able to put it back.
    if (platform::Object* title = object().findChild("Levels/Title"))
        if ((heading_ = title->getComponent<platform::Text>()))
            catalogueHeading_ = heading_->text;

    restoreQuality();
    if (VersionTxt && DebugUnlock::active(engine().prefs()))
        VersionTxt->setText(VersionTxt->text + kDebugSuffix);
}

void MainMenuGUI::restoreQuality() {
    platform::Preferences& prefs = engine().prefs();
    platform::Object* o = object().findChild("Options/Dropdown");
    platform::Dropdown* dropdown = o ? o->getComponent<platform::Dropdown>() : nullptr;
    // The drop-down is given its option silently: giving it must not apply a quality level.
    if (!prefs.hasKey(PrefKeys::kCustomQualityLevel)) {
        if (dropdown)
            dropdown->setValueWithoutNotify(kFirstRunOption);
        // What the drop-down shows is what is stored and what is drawn, from the first start on.
        prefs.setInt(PrefKeys::kCustomQualityLevel, kQualityLevels[kFirstRunOption]);
        engine().time().setQualityLevel(kQualityLevels[kFirstRunOption]);
        return;
    }
    // A stored level that no option stands for is still applied; the drop-down then keeps the
    // option it already shows.
    const int level = prefs.getInt(PrefKeys::kCustomQualityLevel);
    if (const int option = optionOf(level); option >= 0 && dropdown)
        dropdown->setValueWithoutNotify(option);
    engine().time().setQualityLevel(level);
}

void MainMenuGUI::onStart() {
    // Puts time back to normal speed, whatever scale was set before the menu opened.
    engine().time().setTimeScale(1.0f);
    checkLevelIfUnlock();
    showBestScores();
    // After the catalogue's cards, which their container places at its creation.
    if (levelContainer) {
        PlayerLevelCards::add(engine(), *levelContainer, levelScrollRect, playerCards_);
        PlayerLevelCards::showBests(engine(), *levelContainer, playerCards_);
    }
    platform::Preferences& prefs = engine().prefs();
    if (soundSlider)
        soundSlider->setValue(prefs.getFloat(PrefKeys::kSoundVolume));
    if (musicSlider)
        musicSlider->setValue(prefs.getFloat(PrefKeys::kMusicVolume));
    // Nothing is open yet, so the main dialog is shown directly, without the closing half that the
    // other dialog changes have.
    startRoutine(DialogTransition::show(_PD_MAIN));
    // A failed sign-in shows nothing; the menu works the same without the service.
    if (platform::Leaderboard* board = engine().services().leaderboard())
        board->authenticate([](bool) {});
}

// Runs at start and again after an unlock-all. A second pass can take further overlays away but
// does not bring one back.
void MainMenuGUI::checkLevelIfUnlock() {
    LevelController* lc = GC ? GC->getLevelController() : nullptr;
    if (!lc || !levelContainer)
        return;
    showLevelLocks(
        engine(), *levelContainer, *lc, "to unlock all levels",
        [this](const LevelsInfo& info) {
            engine().prefs().setInt(PrefKeys::levelLockKey(info.Name), 0);
        },
        [](const LevelsInfo& info) {
            platform::Log::warning("MainMenuGUI: no carousel card \"" + info.Name + "/Locked\"");
        });
}

void MainMenuGUI::showBestScores() {
    LevelController* lc = GC ? GC->getLevelController() : nullptr;
    if (lc && levelContainer)
        showLevelBests(engine(), *levelContainer, *lc);
}

// The first animator is the dialog to close, the second the one to open; the three methods below
// follow the same order.
void MainMenuGUI::ShowOption() {
    startRoutine(DialogTransition::run(_PD_MAIN, _PD_OPTIONS));
}
void MainMenuGUI::ShowMain() {
    startRoutine(DialogTransition::run(_PD_OPTIONS, _PD_MAIN));
}
void MainMenuGUI::ShowLevel() {
    startRoutine(DialogTransition::run(_PD_MAIN, _PD_LEVEL));
}
void MainMenuGUI::ShowMainCloseLevel() {
    startRoutine(DialogTransition::run(_PD_LEVEL, _PD_MAIN));
}

// The heading is refreshed from the end of the scroll, when selectedLevel has already moved, so it
// changes with the card and not with the press.
void MainMenuGUI::LevelScrollRight() {
    scrollLevelCarousel(engine(), levelScrollRect, GC, 1, scrollMoveFlag, selectedLevel,
                        [this] { showHeading(); });
}
void MainMenuGUI::LevelScrollLeft() {
    scrollLevelCarousel(engine(), levelScrollRect, GC, -1, scrollMoveFlag, selectedLevel,
                        [this] { showHeading(); });
}

// With seven catalogue levels, selection 8 becomes index 1, the second player card, and selection
// 6 becomes -1, so nullptr. Without the level controller the two ranges cannot be told apart, and
// the answer is nullptr as well. The pointer leads into playerCards_ and holds only while that
// list is unchanged.
const PlayerLevelCard* MainMenuGUI::selectedPlayerLevel() const {
    LevelController* lc = GC ? GC->getLevelController() : nullptr;
    const int index = selectedLevel - (lc ? static_cast<int>(lc->levelInfos.size()) : 0);
    if (!lc || index < 0 || index >= static_cast<int>(playerCards_.size()))
        return nullptr;
    return &playerCards_[static_cast<std::size_t>(index)];
}

void MainMenuGUI::showHeading() {
    if (heading_)
        heading_->setText(selectedPlayerLevel() ? PlayerLevelCards::kHeading : catalogueHeading_);
}

void MainMenuGUI::LoadLevel() {
    LevelController* lc = GC ? GC->getLevelController() : nullptr;
    // During a scroll selectedLevel still names the card being left, so a load has to wait for the
    // end.
    if (!lc || scrollMoveFlag)
        return;
    // A player's level is always open; one that does not check never loads.
    if (const PlayerLevelCard* card = selectedPlayerLevel()) {
        if (card->playable())
            startRoutine(closeAndLoad(_PD_LEVEL, card->scene));
        // Returns for an unplayable card too; otherwise an index past the catalogue's end would
        // reach the lock test below.
        return;
    }
    if (lc->IsLevelLock(selectedLevel)) {
        refuseLockedLevel();
        return;
    }
    startRoutine(closeAndLoad(_PD_LEVEL, SceneNames::levelScene(lc, selectedLevel)));
}

// Called by LoadLevel after it has found the level controller, and relies on that: the controller
// is used here without a test. The sound plays at every press, while the shake is skipped if one
// is still running.
void MainMenuGUI::refuseLockedLevel() {
    if (lockedSound)
        engine().sound().playSound(lockedSound, 1.0f, false, nullptr);
    const auto& levels = GC->getLevelController()->levelInfos;
    if (levelContainer && selectedLevel >= 0 && selectedLevel < static_cast<int>(levels.size()))
        startRoutine(shakeLockedCard(
            engine(),
            levelContainer->findChild(levels[static_cast<std::size_t>(selectedLevel)].Name),
            cardShaking_));
}

void MainMenuGUI::PlayDaily() {
    LevelController* lc = GC ? GC->getLevelController() : nullptr;
    // Besides the scroll, the main dialog must be showing, since that is the one closeAndLoad
    // closes.
    if (!lc || scrollMoveFlag || !DialogTransition::shown(_PD_MAIN))
        return;
    // Taken once, so the stored mark and the loaded level belong to the same day even if midnight
    // passes in between.
    const DailyChallenge challenge = DailyChallengeEntry::today(engine());
    try {
        // Written before anything closes, so a failure leaves the player in the main dialog with
        // no load begun.
        engine().prefs().setString(DailyChallenge::kRunKey,
                                   DailyRun{challenge.date, challenge.level}.text());
    } catch (const std::exception& e) {
        // Unmarked, the level would start as an ordinary run and pass for the day's.
        platform::Log::error(std::string("MainMenuGUI: the daily challenge cannot start: ") +
                             e.what());
        return;
    }
    selectedLevel = challenge.levelIndex;
    startRoutine(closeAndLoad(_PD_MAIN, challenge.level));
}

// Closes the given dialog, shows the loading dialog and then starts the load. `scene` is taken by
// value because the routine outlives the call, and the callers pass temporaries or a member of a
// local.
platform::Routine MainMenuGUI::closeAndLoad(platform::Animator* closing, std::string scene) {
    if (closing) {
        closing->play(DialogTransition::kClose);
        // Waits out the closing clip, so the loading dialog does not open over one that is still
        // leaving. A null animator skips both the clip and the wait.
        co_await platform::WaitForRealSeconds{DialogTransition::firstClipLength(*closing)};
    }
    // Started, not awaited: the opening animation plays during the fixed wait of one second that
    // follows.
    startRoutine(DialogTransition::show(_PD_LOADER));
    co_await platform::WaitForRealSeconds{kLoaderWait};
    startRoutine(AsynchronousLoad(engine(), scene, loader));
}

void MainMenuGUI::ScoreBoard() {
    platform::Leaderboard* board = engine().services().leaderboard();
    LevelController* lc = GC ? GC->getLevelController() : nullptr;
    // A player's level keeps its local board under its scene, its file's hash.
    if (const PlayerLevelCard* card = selectedPlayerLevel()) {
        if (board && card->playable())
            board->showLeaderboard(card->scene);
        // Leaves even when no board was shown, so a player level is not looked up among the
        // catalogue's boards.
        return;
    }
    // The bound is the list of board ids itself, so a level beyond its end shows nothing.
    if (!board || !lc || selectedLevel < 0 ||
        selectedLevel >= static_cast<int>(lc->levelLeaderboardIds.size()))
        return;
    board->showLeaderboard(lc->levelLeaderboardIds[static_cast<std::size_t>(selectedLevel)]);
}

void MainMenuGUI::ChangeQualitySettings(int quality_index) {
    // Matches the three entries of kQualityLevels; a fourth option needs this bound, optionOf's
    // loop and the table changed together.
    if (quality_index < 0 || quality_index > 2)
        return;
    const int level = kQualityLevels[quality_index];
    engine().time().setQualityLevel(level);
    // Stores the engine level, not the option: option 1 is kept as 2, which restoreQuality turns
    // back into option 1.
    engine().prefs().setInt(PrefKeys::kCustomQualityLevel, level);
}

void MainMenuGUI::setSoundVolume(float vol) {
    if (GC)
        GC->setSoundVolume(vol);
    // The slider is set as well, so it agrees with the volume when the call does not come from the
    // slider.
    if (soundSlider)
        soundSlider->setValue(vol);
}

void MainMenuGUI::setMusicVolume(float vol) {
    if (GC)
        GC->setMusicVolume(vol);
    if (musicSlider)
        musicSlider->setValue(vol);
}

void MainMenuGUI::ExitApp() {
    engine().quit();
}

// Counts taps in a sliding window, oldest at the front. With five steps, taps at 0, 1, 2, 3 and
// 3.5 s do not suffice: the last drops the one at 0 and leaves four. One more at 3.9 s makes five
// within 2.9 s and enters debug mode.
void MainMenuGUI::VersionTapped() {
    const double now = engine().time().realtimeSinceStartup();
    versionTaps_.push_back(now);
    // The comparison is strict, so a tap exactly three seconds old still counts.
    while (!versionTaps_.empty() && now - versionTaps_.front() > kDebugTapSeconds)
        versionTaps_.pop_front();
    if (static_cast<int>(versionTaps_.size()) >= UnlockDebugSteps) {
        // Emptied so that the next tap starts a new count instead of triggering again at once.
        versionTaps_.clear();
        EnterDebugMode();
    }
}

bool MainMenuGUI::EnterDebugMode() {
    // Leaving here when debug mode was not entered keeps the suffix from being appended a second
    // time.
    if (!DebugUnlock::enter(engine().prefs()))
        return false;
    if (VersionTxt)
        VersionTxt->setText(VersionTxt->text + kDebugSuffix);
    startRoutine(ShowNotify());
    return true;
}

// Does the unlocking as well as the banner. Everything up to the wait runs in one go, so the
// overlays go as the banner appears, not when it closes.
platform::Routine MainMenuGUI::ShowNotify() {
    if (_PD_NOTIFY)
        _PD_NOTIFY->play("Notify");
    if (notifySound)
        engine().sound().playSound(notifySound, 1.0f, false, nullptr);
    // The levels must be unlocked before checkLevelIfUnlock, which reads their locks to decide
    // which overlays to remove.
    if (LevelController* lc = GC ? GC->getLevelController() : nullptr)
        lc->UnlockAllLevels();
    checkLevelIfUnlock();
    co_await platform::WaitForRealSeconds{kNotifyShownSeconds};
    if (_PD_NOTIFY)
        _PD_NOTIFY->play("Notify_Close");
}

// The sub-dialogs are asked about first, so quitting is reached only when neither shows. With none
// of the three showing, the press does nothing.
void MainMenuGUI::Back() {
    if (DialogTransition::shown(_PD_OPTIONS))
        ShowMain();
    else if (DialogTransition::shown(_PD_LEVEL))
        ShowMainCloseLevel();
    else if (DialogTransition::shown(_PD_MAIN))
        ExitApp();
}
