#include "ui/GUIController.h"

#include <utility>

#include "game/GameController.h"
#include "game/GameEvents.h"
#include "game/SceneLookup.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/scene/FieldCodec.h"
#include "platform/widgets/Text.h"

namespace {
constexpr char kNotification[] = "Notification";
constexpr char kAchievement[] = "Achievement";
} // namespace

void GUIController::describe(platform::FieldTable<GUIController>& t) {
    using G = GUIController;
    t.field("NotificationClip", &G::NotificationClip);
    t.method("ShowNotification", &G::ShowNotification)
        .method("ShowAchievement", &G::ShowAchievement)
        .method("ShowGameOverDialog", &G::ShowGameOverDialog);
}

platform::Object* GUIController::bind(platform::Object* root, const char* path) {
    platform::Object* found = root ? root->findChild(path) : nullptr;
    // The rest of the interface still works without it; the operations that need it skip it.
    if (!found)
        platform::Log::error(std::string("GUIController: the interface object \"GUI/") + path +
                             "\" is missing");
    return found;
}

void GUIController::onCreate() {
    if (platform::Object* controller = findActiveObject(scene(), "GameController"))
        GC = controller->getComponent<GameController>();
    if (!GC)
        platform::Log::error("GUIController: no GameController on an object \"GameController\"");

    platform::Object* gui = findActiveObject(scene(), "GUI");
    if (!gui)
        platform::Log::error("GUIController: the interface root \"GUI\" is missing");
    pauseBtn = bind(gui, "PauseBtn");
    gameOverDialog = bind(gui, "GameOverDialog");

    if (platform::Object* panel = bind(gui, "Notification")) {
        _notify = panel->getComponent<platform::Animator>();
        if (!_notify)
            platform::Log::error("GUIController: \"GUI/Notification\" has no Animator");
    }
    _notify_icon_1 = bind(gui, "Notification/Icon/Unlock");
    _notify_icon_2 = bind(gui, "Notification/Icon/Achievement");
    if (platform::Object* msg = bind(gui, "Notification/MsgHolder/mask/msg")) {
        _notify_text = msg->getComponent<platform::Text>();
        if (!_notify_text)
            platform::Log::error(
                "GUIController: \"GUI/Notification/MsgHolder/mask/msg\" has no Text");
    }

    platform::Camera* camera = platform::Camera::main(scene());
    _overlayAni = camera ? camera->object().getComponent<platform::Animator>() : nullptr;
    if (!_overlayAni)
        platform::Log::error("GUIController: the main camera has no overlay Animator");
}

void GUIController::ShowNotification(std::string text) {
    show(kNotification, std::move(text));
}

void GUIController::ShowAchievement(std::string text) {
    show(kAchievement, std::move(text));
}

void GUIController::show(const char* type, std::string text) {
    if (notify_use) {
        NotifyQueue.push_back({type, std::move(text)});
        return;
    }
    const bool achievement = type == std::string_view(kAchievement);
    if (_notify_text)
        _notify_text->setText(text);
    if (_notify_icon_1)
        _notify_icon_1->setActive(!achievement);
    if (_notify_icon_2)
        _notify_icon_2->setActive(achievement);
    GameEvents::emit("notify", {{"type", type}, {"msg", text}});
    startRoutine(ShowNotify());
}

platform::Routine GUIController::ShowNotify() {
    notify_use = true;
    if (_notify)
        _notify->play("Notify");
    if (NotificationClip)
        engine().sound().playSound(NotificationClip, 1.0f, false, nullptr);
    co_await platform::WaitForRealSeconds{kNotifyShownSeconds};

    if (_notify)
        _notify->play("Notify_Close");
    co_await platform::WaitForRealSeconds{kNotifyClosingSeconds};

    notify_use = false;
    if (!NotifyQueue.empty()) {
        const NotifyTypeStruct next = NotifyQueue.front();
        if (next.Type == kNotification)
            ShowNotification(next.Msg);
        else if (next.Type == kAchievement)
            ShowAchievement(next.Msg);
        NotifyQueue.erase(NotifyQueue.begin());
    }
}

void GUIController::ShowGameOverDialog() {
    if (pauseBtn)
        pauseBtn->setActive(false);
    if (_overlayAni)
        _overlayAni->play("MainCameraOverlay_GameOver");
    if (gameOverDialog)
        gameOverDialog->setActive(true);
}
