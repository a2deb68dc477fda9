#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "levels/player/PlayerLevelShelf.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/scene/AudioClip.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class Animator;
class Dropdown;
class Object;
class SceneLoad;
class ScrollRect;
class Slider;
class Text;
class Transform;
} // namespace platform

class GameController;

// The main menu: the main dialog, the options dialog (volumes, quality), the level carousel
// with its lock overlays, the loading dialog and the unlock-all banner. Every dialog is shown
// and hidden by its animator's states; a change of dialog closes one, waits in real time and
// opens the other. The catalogue, the locks and the volumes are the game controller's, on the
// scene object "GameController"; the menu does no work of its own per frame.
class MainMenuGUI : public platform::Behaviour {
public:
    // Found at creation: the dialogs' animators (children "MainMenuDialog", "Options",
    // "Levels"; "GUI/Notification" and "GUI/LoadingDialog"), the game controller, the sliders.
    platform::Animator* _PD_MAIN = nullptr;
    platform::Animator* _PD_OPTIONS = nullptr;
    platform::Animator* _PD_LEVEL = nullptr;
    platform::Animator* _PD_NOTIFY = nullptr;
    platform::Animator* _PD_LOADER = nullptr;
    GameController* GC = nullptr;
    platform::Slider* soundSlider = nullptr;
    platform::Slider* musicSlider = nullptr;
    // Scene values.
    platform::ScrollRect* levelScrollRect = nullptr;
    const platform::AudioClip* notifySound = nullptr;
    // Played when Play is pressed on a locked card.
    const platform::AudioClip* lockedSound = nullptr;
    platform::Object* levelContainer = nullptr;
    platform::Text* VersionTxt = nullptr;
    // "GUI/LoadingDialog/Loader", the loading bar; found at creation.
    platform::Transform* loader = nullptr;
    std::shared_ptr<platform::SceneLoad> async;
    // True while a carousel scroll runs; scrolls and loads wait for it.
    bool scrollMoveFlag = false;
    // The carousel's level, a catalogue index; 0 whenever the menu scene starts.
    int selectedLevel = 0;
    platform::Text* socialServiceText = nullptr;
    // Taps on the version text within kDebugTapSeconds that enter debug mode.
    int UnlockDebugSteps = 5;

    static constexpr double kLoaderWait = 1.0;
    static constexpr double kNotifyShownSeconds = 3.0;
    static constexpr double kDebugTapSeconds = 3.0;
    static constexpr char kDebugSuffix[] = " - DEBUG MODE";

    static void describe(platform::FieldTable<MainMenuGUI>& t);

    void onCreate() override;
    void onStart() override;

    void ShowOption();
    void ShowMain();
    void ShowLevel();
    void ShowMainCloseLevel();
    // One carousel entry right or left: the scroll bar moves by 1/N + 0.0239 in 0.5 s and the
    // selection follows when the move ends, never past the catalogue's ends.
    void LevelScrollRight();
    void LevelScrollLeft();
    // Loads the selected level unless it is locked or a scroll runs.
    void LoadLevel();
    // Starts today's daily challenge: marks the run in the store and loads its level.
    void PlayDaily();
    // The leaderboard service's own view of the selected level's board.
    void ScoreBoard();
    // Drop-down options 0, 1, 2 stand for engine quality levels 0, 2, 5; others do nothing.
    void ChangeQualitySettings(int quality_index);
    void setSoundVolume(float vol);
    void setMusicVolume(float vol);
    void ExitApp();
    void Share() {}
    void TriggerStartBtnEvent() {}
    void UnlockDebug() {}
    // A tap on the version text; UnlockDebugSteps of them within 3 s enter debug mode.
    void VersionTapped();
    // Enters debug mode when it is not on yet: stores the key, marks the version text and runs
    // the unlock-all banner. True when it entered.
    bool EnterDebugMode();
    // The back key: from a sub-dialog back to the main dialog; from the main dialog, quit.
    void Back();

    // Lock overlays of the carousel: a locked level's message says what it takes, an open
    // level's overlay goes (and its lock is stored as open again).
    void checkLevelIfUnlock();
    // Each card's "Frame/Best" line: "Best 12 300" once the level has a stored best, else hidden.
    void showBestScores();
    platform::Routine ShowNotify();

private:
    // Play on a locked card: its sound and a shake of the card.
    void refuseLockedLevel();
    bool cardShaking_ = false;
    platform::Animator* animatorAt(platform::Object* root, const char* path);
    void restoreQuality();
    platform::Routine closeAndLoad(platform::Animator* closing, std::string scene);
    // The player level's card when the selection is past the catalogue, else nullptr.
    const PlayerLevelCard* selectedPlayerLevel() const;
    // The carousel's heading: the game's levels, or the player's own once the selection is there.
    void showHeading();

    std::deque<double> versionTaps_;
    std::vector<PlayerLevelCard> playerCards_;
    platform::Text* heading_ = nullptr;
    std::string catalogueHeading_;
};
