#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/scene/AudioClip.h"
#include "platform/scene/FieldTable.h"

#include <glm/vec3.hpp>

#include "platform/ads/Advertisement.h"

namespace platform {
class Animator;
class Dropdown;
class Object;
class Slider;
class Text;
} // namespace platform

class GameController;

// The in-game interface of a level: the notification and achievement queue and the game-over
// dialog. Lives on the object "GameController"; its interface objects are below the root "GUI".
class GUIController : public platform::Behaviour {
public:
    // A message waiting for the notification panel.
    struct NotifyTypeStruct {
        // "Notification" or "Achievement".
        std::string Type;
        std::string Msg;
    };

    // Played each time a message is shown.
    const platform::AudioClip* NotificationClip = nullptr;
    platform::Object* overlay = nullptr;
    platform::Object* pauseBtn = nullptr;
    GameController* GC = nullptr;
    platform::Object* pauseContainer = nullptr;
    bool showOptionDialogFlag = false;
    platform::Object* gameOverDialog = nullptr;
    glm::vec3 pausePos{0.0f};
    glm::vec3 optionPos{0.0f};
    platform::Slider* musicSlider = nullptr;
    platform::Slider* soundSlider = nullptr;
    // The camera overlay: the animator on the main camera's object.
    platform::Animator* _overlayAni = nullptr;
    // The panel "GUI/Notification", with the states "Notify" and "Notify_Close".
    platform::Animator* _notify = nullptr;
    // True from the moment a message starts to show until its closing wait has ended.
    bool notify_use = false;
    // Messages waiting while one is on screen, oldest first.
    std::vector<NotifyTypeStruct> NotifyQueue;
    platform::Text* _notify_text = nullptr;
    // The "Unlock" icon (plain notifications) and the "Achievement" icon.
    platform::Object* _notify_icon_1 = nullptr;
    platform::Object* _notify_icon_2 = nullptr;
    // The figure beside every help dialog, and the help dialogs of the first three levels.
    platform::Object* _policeman = nullptr;
    platform::Object* _HelpDialog1 = nullptr;
    platform::Object* _HelpDialog2 = nullptr;
    platform::Object* _HelpDialog3 = nullptr;

    static constexpr double kNotifyShownSeconds = 3.0;
    static constexpr double kNotifyClosingSeconds = 1.0;
    // A restart after more than this much play shows a video advertisement first.
    static constexpr float kAdvertAfterSeconds = 40.0f;

    static void describe(platform::FieldTable<GUIController>& t);

    void onCreate() override;
    // Opens the help of the current level on its first visit.
    void onStart() override;

    // Shows the message now, or queues it while another one holds the panel.
    void ShowNotification(std::string_view text);
    void ShowAchievement(std::string_view text);
    // Hides the pause button, plays the overlay's game-over state and opens the dialog; the
    // time scale is left alone so traffic drives on behind it.
    void ShowGameOverDialog();

    // Options controls: volumes through the game controller, quality entries 0, 1, 2 standing
    // for engine quality levels 0, 2, 5.
    void setSoundVolume(float vol);
    void setMusicVolume(float vol);
    void ChangeQualitySettings(int quality_index);
    // Restarts the level, after a video advertisement when the run was long enough.
    void ResetScene();
    void HandleShowAdsResult(platform::ShowResult result);
    void LoadMainMenu();
    void CloseHelpDialogBtn();
    void CloseHelpDialog2Btn();
    void CloseHelpDialog3Btn();
    platform::Routine ShowHelpDialogFirstLevel();
    platform::Routine ShowHelpDialogSecondLevel();
    platform::Routine ShowHelpDialogThirdLevel();
    platform::Routine CloseHelpDialogFirstLevel();
    platform::Routine CloseHelpDialogSecondLevel();
    platform::Routine CloseHelpDialogThirdLevel();
    void slideToOptionDialog() { showOptionDialogFlag = true; }
    void slideToPauseDialog() { showOptionDialogFlag = false; }

private:
    // One message on the panel: 3 s shown, 1 s closing (real time), then the next queued one.
    platform::Routine ShowNotify();
    void show(const char* type, std::string_view text);
    platform::Object* bind(platform::Object* root, const char* path);
    platform::Routine showHelp(platform::Object* dialog);
    platform::Routine closeHelp(platform::Object* dialog);
    void bindHelpClose(platform::Object* dialog, void (GUIController::*handler)(), bool logClick);
    void restoreQuality();
    void startAdvertisement();
    // Steps the game-over dialog aside from the crash, so the player sees what went wrong; in the
    // next frame, when both vehicles have taken the crash.
    platform::Routine stepAsideFromCrash();
    void keepCrashInView();
};
