#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/scene/AudioClip.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class Animator;
class Object;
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
    platform::Object* pauseBtn = nullptr;
    GameController* GC = nullptr;
    platform::Object* gameOverDialog = nullptr;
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

    static constexpr double kNotifyShownSeconds = 3.0;
    static constexpr double kNotifyClosingSeconds = 1.0;

    static void describe(platform::FieldTable<GUIController>& t);

    void onCreate() override;

    // Shows the message now, or queues it while another one holds the panel.
    void ShowNotification(std::string text);
    void ShowAchievement(std::string text);
    // Hides the pause button, plays the overlay's game-over state and opens the dialog; the
    // time scale is left alone so traffic drives on behind it.
    void ShowGameOverDialog();

private:
    // One message on the panel: 3 s shown, 1 s closing (real time), then the next queued one.
    platform::Routine ShowNotify();
    void show(const char* type, std::string text);
    platform::Object* bind(platform::Object* root, const char* path);
};
