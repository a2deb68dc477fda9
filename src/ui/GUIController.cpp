/*
 * Drives a level's on-screen interface: messages, first-visit help, volume and quality options,
 * restart and exit, and the game-over dialog. onCreate looks up the interface objects once and
 * leaves a null pointer where one is missing, so later methods test a pointer before using it.
 * onStart relies on the GC found there to choose the level's help. Messages pass through show and
 * ShowNotify one at a time, with notify_use as the gate and NotifyQueue as the waiting line. Help
 * and message waits count real time, so they still end while the time scale is 0.
 */
#include "ui/GUIController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/GameEvents.h"
#include "common/PrefKeys.h"
#include "common/PreferenceWrite.h"
#include "game/GameController.h"
#include "levels/LevelController.h"
#include "platform/ads/Advertisement.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Services.h"
#include "platform/core/Time.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneManager.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Dropdown.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "vehicles/Engine.h"

namespace {
// These two strings serve as the queued Type, as the "type" of the "notify" event and as the test
// for which icon shows, so a message of a third kind needs a branch in both show and ShowNotify.
constexpr char kNotification[] = "Notification";
constexpr char kAchievement[] = "Achievement";
// Both help delays are in real seconds, since showHelp has already set the time scale to 0 when
// the first one starts.
constexpr double kHelpOpenDelay = 1.0;
constexpr double kHelpCloseDelay = 0.1;

// Quality drop-down entries and the engine quality levels they stand for.
constexpr int kQualityLevels[] = {0, 2, 5};

// Reverse lookup of kQualityLevels: level 5 gives entry 2, while level 3 gives -1, which
// restoreQuality takes as "leave the drop-down as it is".
int qualityEntry(int level) {
    // The bound 3 is the length of kQualityLevels; it and the 0 to 2 check in
    // ChangeQualitySettings have to change together with the table.
    for (int i = 0; i < 3; ++i)
        if (kQualityLevels[i] == level)
            return i;
    return -1;
}
} // namespace

// The strings are the names the table knows the members by. Renaming a C++ member leaves its
// registered name as it was; editing a string changes the name that has to be looked up.
void GUIController::describe(platform::FieldTable<GUIController>& t) {
    using G = GUIController;
    t.field("NotificationClip", &G::NotificationClip);
    t.method("ShowNotification", &G::ShowNotification)
        .method("ShowAchievement", &G::ShowAchievement)
        .method("ShowGameOverDialog", &G::ShowGameOverDialog)
        .method("setSoundVolume", &G::setSoundVolume)
        .method("setMusicVolume", &G::setMusicVolume)
        .method("ChangeQualitySettings", &G::ChangeQualitySettings)
        .method("ResetScene", &G::ResetScene)
        .method("LoadMainMenu", &G::LoadMainMenu)
        .method("CloseHelpDialogBtn", &G::CloseHelpDialogBtn)
        .method("CloseHelpDialog2Btn", &G::CloseHelpDialog2Btn)
        .method("CloseHelpDialog3Btn", &G::CloseHelpDialog3Btn)
        .method("slideToOptionDialog", &G::slideToOptionDialog)
        .method("slideToPauseDialog", &G::slideToPauseDialog);
}

// Accepts a null root, so with "GUI" itself missing every lookup still logs its own path and
// returns null instead of failing.
platform::Object* GUIController::bind(platform::Object* root, const char* path) {
    platform::Object* found = root ? root->findChild(path) : nullptr;
    // The rest of the interface still works without it; the operations that need it skip it.
    if (!found)
        platform::Log::error(std::string("GUIController: the interface object \"GUI/") + path +
                             "\" is missing");
    return found;
}

void GUIController::onCreate() {
    // GC is looked up before the sliders are filled further down, because their starting values
    // come from it.
    if (platform::Object* controller = scene().find("GameController"))
        GC = controller->getComponent<GameController>();
    if (!GC)
        platform::Log::error("GUIController: no GameController on an object \"GameController\"");

    platform::Object* gui = scene().find("GUI");
    if (!gui)
        platform::Log::error("GUIController: the interface root \"GUI\" is missing");
    overlay = bind(gui, "Overlay");
    pauseBtn = bind(gui, "PauseBtn");
    pauseContainer = bind(gui, "Pause_GUI");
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

    if (pauseContainer) {
        pausePos = pauseContainer->transform().position();
        // optionPos mirrors the options' x about the container's x and keeps y and z: with the
        // container at x 100 and the options at x 900, optionPos.x is 2 * 100 - 900 = -700.
        if (platform::Object* options = pauseContainer->findChild("Options")) {
            const glm::vec3 o = options->transform().position();
            optionPos = {2.0f * pausePos.x - o.x, o.y, o.z};
        }
    }
    // A missing object is logged by bind; an object that merely lacks a Slider gives null without
    // a message.
    auto slider = [&](const char* path) -> platform::Slider* {
        platform::Object* o = bind(gui, path);
        return o ? o->getComponent<platform::Slider>() : nullptr;
    };
    soundSlider = slider("Pause_GUI/Options/SoundSlider");
    musicSlider = slider("Pause_GUI/Options/MusicSlider");
    if (GC && soundSlider)
        soundSlider->setValue(GC->soundVolume);
    if (GC && musicSlider)
        musicSlider->setValue(GC->musicVolume);

    platform::Camera* camera = platform::Camera::main(scene());
    // Help and game over both play their overlay states on this animator; without it they skip the
    // overlay and still open their dialogs.
    _overlayAni = camera ? camera->object().getComponent<platform::Animator>() : nullptr;
    if (!_overlayAni)
        platform::Log::error("GUIController: the main camera has no overlay Animator");

    _policeman = bind(gui, "Help/Pandur");
    _HelpDialog1 = bind(gui, "Help/Dialog_1");
    _HelpDialog2 = bind(gui, "Help/Dialog_2");
    _HelpDialog3 = bind(gui, "Help/Dialog_3");
    bindHelpClose(_HelpDialog1, &GUIController::CloseHelpDialogBtn, false);
    bindHelpClose(_HelpDialog2, &GUIController::CloseHelpDialog2Btn, false);
    bindHelpClose(_HelpDialog3, &GUIController::CloseHelpDialog3Btn, true);

    restoreQuality();
    startAdvertisement();
}

// Connects a dialog's Holder/Close button to the given handler. The listener keeps this, so it may
// only run while the component is alive.
void GUIController::bindHelpClose(platform::Object* dialog, void (GUIController::*handler)(),
                                  bool logClick) {
    platform::Object* close = dialog ? dialog->findChild("Holder/Close") : nullptr;
    auto* button = close ? close->getComponent<platform::Button>() : nullptr;
    if (!button) {
        // A null dialog was already reported by bind, so only a dialog without a usable button is
        // logged here.
        if (dialog)
            platform::Log::error("GUIController: help dialog \"" + dialog->name() +
                                 "\" has no button Holder/Close");
        return;
    }
    button->addListener([this, handler, logClick] {
        if (logClick)
            platform::Log::info("Click");
        (this->*handler)();
    });
}

// With a stored level, that level is applied to the engine. Without one, the engine's current
// level is shown in the drop-down and stored, so the next start takes the first branch.
void GUIController::restoreQuality() {
    platform::Preferences& prefs = engine().prefs();
    platform::Dropdown* dropdown = nullptr;
    if (pauseContainer)
        if (platform::Object* o = pauseContainer->findChild("Options/Dropdown"))
            dropdown = o->getComponent<platform::Dropdown>();
    if (prefs.hasKey(PrefKeys::kCustomQualityLevel)) {
        const int level = prefs.getInt(PrefKeys::kCustomQualityLevel);
        // A stored 2 selects entry 1; a stored 3 matches no entry, so the drop-down keeps its
        // value.
        if (const int entry = qualityEntry(level); entry >= 0 && dropdown)
            dropdown->setValue(entry);
        // A stored level outside the three entries is applied all the same.
        engine().time().setQualityLevel(level);
        return;
    }
    const int current = engine().time().qualityLevel();
    if (const int entry = qualityEntry(current); entry >= 0 && dropdown)
        dropdown->setValue(entry);
    writePreference(prefs, PrefKeys::kCustomQualityLevel, current);
}

void GUIController::startAdvertisement() {
    platform::Advertisement* ads = engine().services().advertisement();
    if (!ads)
        return;
    std::string gameId;
    bool testMode = false;
    // A missing "advertisement" or "gameId", or a value of the wrong type, throws and ends in the
    // handler below, so initialize is called only with an identifier that was read. A missing
    // "testMode" is no error and stays false.
    try {
        const auto config = engine().assets().config("services.json");
        const auto& advertisement = config.at("advertisement");
        gameId = advertisement.at("gameId").get<std::string>();
        // Test adverts while the game is in development; a release turns this off.
        if (advertisement.contains("testMode"))
            testMode = advertisement.at("testMode").get<bool>();
    } catch (const std::exception& e) {
        platform::Log::error(std::string("GUIController: no advertisement game identifier and "
                                         "test mode in config/services.json (") +
                             e.what() + ")");
        return;
    }
    ads->initialize(gameId, testMode);
}

void GUIController::onStart() {
    LevelController* lc = GC ? GC->getLevelController() : nullptr;
    if (!lc)
        return;
    struct Help {
        const char* level;
        const char* key;
        platform::Routine (GUIController::*show)();
    };
    // Ties each level name to its own preference key and opening routine, so one level's help
    // being seen does not affect another's. A level not listed here opens no help.
    static const Help kHelp[] = {
        {"Level_01", PrefKeys::kLevel1HelpShown, &GUIController::ShowHelpDialogFirstLevel},
        {"Level_02", PrefKeys::kLevel2HelpShown, &GUIController::ShowHelpDialogSecondLevel},
        {"Level_03", PrefKeys::kLevel3HelpShown, &GUIController::ShowHelpDialogThirdLevel},
    };
    platform::Preferences& prefs = engine().prefs();
    for (const Help& h : kHelp) {
        if (lc->currentLevelName != h.level)
            continue;
        // An absent key reads as 0, which counts as not yet shown.
        if (prefs.getInt(h.key, 0) == 0) {
            // Stored before it opens, so leaving during the wait never shows it again.
            writePreference(prefs, h.key, 1);
            startRoutine((this->*h.show)());
        }
        // Level names in the table are distinct, so nothing after the match can apply.
        break;
    }
}

// Freezes the run first, then waits and opens the dialog. The wait has to be in real time, as a
// scaled one would not advance at time scale 0.
platform::Routine GUIController::showHelp(platform::Object* dialog) {
    engine().time().setTimeScale(0.0f);
    // Gone from the start: a pause during the wait would stack the two dialogs, and the help's
    // close would then run the game behind the pause dialog.
    if (pauseBtn)
        pauseBtn->setActive(false);
    co_await platform::WaitForRealSeconds{kHelpOpenDelay};
    if (_overlayAni)
        _overlayAni->play("MainCameraOverlay_GameOver");
    if (_policeman)
        _policeman->setActive(true);
    if (dialog)
        dialog->setActive(true);
}

// Undoes showHelp: the overlay starts hiding at once, and the figure and dialog go after 0.1 s.
platform::Routine GUIController::closeHelp(platform::Object* dialog) {
    if (_overlayAni)
        _overlayAni->play("MainCameraOverlay_Hide");
    co_await platform::WaitForRealSeconds{kHelpCloseDelay};
    if (_policeman)
        _policeman->setActive(false);
    if (dialog)
        dialog->setActive(false);
    if (pauseBtn)
        pauseBtn->setActive(true);
    // Comes last, so the run stays frozen until the dialog is gone. It sets 1 outright and does
    // not restore an earlier scale.
    engine().time().setTimeScale(1.0f);
}

platform::Routine GUIController::ShowHelpDialogFirstLevel() {
    return showHelp(_HelpDialog1);
}
platform::Routine GUIController::ShowHelpDialogSecondLevel() {
    return showHelp(_HelpDialog2);
}
platform::Routine GUIController::ShowHelpDialogThirdLevel() {
    return showHelp(_HelpDialog3);
}
platform::Routine GUIController::CloseHelpDialogFirstLevel() {
    return closeHelp(_HelpDialog1);
}
platform::Routine GUIController::CloseHelpDialogSecondLevel() {
    return closeHelp(_HelpDialog2);
}
platform::Routine GUIController::CloseHelpDialogThirdLevel() {
    return closeHelp(_HelpDialog3);
}
void GUIController::CloseHelpDialogBtn() {
    startRoutine(CloseHelpDialogFirstLevel());
}
void GUIController::CloseHelpDialog2Btn() {
    startRoutine(CloseHelpDialogSecondLevel());
}
void GUIController::CloseHelpDialog3Btn() {
    startRoutine(CloseHelpDialogThirdLevel());
}

// Passes the volume to the game controller and then moves the slider, so a call that did not come
// from the slider still leaves it showing the current value.
void GUIController::setSoundVolume(float vol) {
    if (GC)
        GC->setSoundVolume(vol);
    if (soundSlider)
        soundSlider->setValue(vol);
}

void GUIController::setMusicVolume(float vol) {
    if (GC)
        GC->setMusicVolume(vol);
    if (musicSlider)
        musicSlider->setValue(vol);
}

void GUIController::ChangeQualitySettings(int quality_index) {
    // An index outside the table is ignored, which also keeps the array access below in bounds.
    if (quality_index < 0 || quality_index > 2)
        return;
    const int level = kQualityLevels[quality_index];
    // Index 1 applies and stores level 2. The engine level is stored, not the index, because
    // restoreQuality reads it back as a level.
    engine().time().setQualityLevel(level);
    writePreference(engine().prefs(), PrefKeys::kCustomQualityLevel, level);
}

// Leaves the run first, then restarts either directly or from the advertisement's callback.
// Without a GC nothing restarts.
void GUIController::ResetScene() {
    if (GC)
        GC->leaveRun();
    platform::Advertisement* ads = engine().services().advertisement();
    // The limit is strict: a run of exactly 40 s restarts directly, one of 40.5 s shows the video
    // if the service has one ready.
    if (GC && GC->gameTime > kAdvertAfterSeconds && ads && ads->isReady("")) {
        engine().time().setTimeScale(0.0f);
        ads->show("video", [this](platform::ShowResult r) { HandleShowAdsResult(r); });
        return;
    }
    if (GC)
        GC->resetScene();
}

// The result is ignored on purpose of the flow: whichever one is reported, the level restarts.
void GUIController::HandleShowAdsResult(platform::ShowResult) {
    if (GC)
        GC->resetScene();
}

void GUIController::LoadMainMenu() {
    if (GC)
        GC->leaveRun();
    engine().scenes().loadScene("MainMenu");
}

void GUIController::ShowNotification(std::string_view text) {
    show(kNotification, text);
}

void GUIController::ShowAchievement(std::string_view text) {
    show(kAchievement, text);
}

// Displays the message if the panel is free and otherwise queues it. The text is copied into the
// queue because a string_view does not keep its characters alive until the message's turn.
void GUIController::show(const char* type, std::string_view text) {
    if (notify_use) {
        NotifyQueue.push_back({type, std::string(text)});
        return;
    }
    const bool achievement = type == std::string_view(kAchievement);
    // In place: the label keeps its storage from one notice to the next.
    if (_notify_text)
        _notify_text->text.assign(text);
    if (_notify_icon_1)
        _notify_icon_1->setActive(!achievement);
    if (_notify_icon_2)
        _notify_icon_2->setActive(achievement);
    // Reached only when a message is really displayed, so a queued one is announced at its turn
    // and not when it was requested.
    if (GameEvents::listening(engine()))
        GameEvents::emit(engine(), "notify", {{"type", type}, {"msg", text}});
    startRoutine(ShowNotify());
}

// Holds the panel for 3 s plus 1 s of closing, then hands over to the next message through a new
// routine. Three messages sent together therefore start about 0, 4 and 8 s after the first.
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

    // Must be lowered before the next message is shown; otherwise show would put that message at
    // the back of the queue instead of displaying it.
    notify_use = false;
    if (!NotifyQueue.empty()) {
        const NotifyTypeStruct next = NotifyQueue.front();
        if (next.Type == kNotification)
            ShowNotification(next.Msg);
        else if (next.Type == kAchievement)
            ShowAchievement(next.Msg);
        // Removes the message just handed over. It is still at the front, since show does not
        // append while notify_use is false.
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
    startRoutine(stepAsideFromCrash());
}

platform::Routine GUIController::stepAsideFromCrash() {
    co_await platform::NextFrame{};
    keepCrashInView();
}

namespace {
// Room kept free at the dialog's edges, and at the top for the score panel, in canvas units.
constexpr float kDialogMargin = 20.0f;
constexpr float kScorePanelRoom = 150.0f;
// How far from the crash point the dialog's edge keeps, for the wrecks around it.
constexpr float kCrashClearance = 90.0f;
} // namespace

// Moves the game-over dialog along the canvas's longer side until it no longer covers the crash.
// Without a camera, dialog rectangle, canvas or crashed vehicle, the dialog stays where it is.
void GUIController::keepCrashInView() {
    const platform::Camera* camera = platform::Camera::main(scene());
    auto* rt = gameOverDialog ? gameOverDialog->getComponent<platform::RectTransform>() : nullptr;
    platform::Object* gui = scene().find("GUI");
    const auto* canvas = gui ? gui->getComponent<platform::Canvas>() : nullptr;
    if (!camera || !rt || !canvas)
        return;
    // The crash point is the mean position of the active crashed vehicles: wrecks at x 2 and x 6
    // give x 4.
    glm::vec3 sum(0.0f);
    int crashed = 0;
    for (platform::Object* o : scene().allObjects())
        if (const auto* v = o->getComponent<Vehicle::Engine>();
            v && o->activeInHierarchy() && v->status == VehicleStatus::Crash) {
            sum += o->transform().position();
            ++crashed;
        }
    if (crashed == 0)
        return;
    const glm::vec2 screen = canvas->screenSize();
    const glm::vec3 p = camera->worldToScreenPoint(sum / static_cast<float>(crashed), screen);
    // A point at or behind the camera plane has no meaningful place on the screen.
    if (p.z <= 0.0f)
        return;
    // From here on everything is in canvas units, so the crash, the dialog's rectangle and the
    // margins can be compared directly.
    const glm::vec2 crash = canvas->screenToCanvas(glm::vec2(p));
    const glm::vec2 size = canvas->canvasSize(screen);
    const platform::Rect shown = platform::RectLayout::of(*gameOverDialog).rect();
    const glm::vec2 half = shown.size() * 0.5f;
    // Along the canvas's long side, just clear of the crash: towards the side the score panel is
    // not on (right, or down when upright) when that leaves it clear, else the other way.
    const int axis = size.x >= size.y ? 0 : 1;
    const float centre = size[axis] * 0.5f;
    // How far the dialog's centre may move from the canvas centre: on a 1280 wide canvas a 400
    // wide dialog has 640 - 200 - 20 = 420.
    const float room = centre - half[axis] - kDialogMargin;
    const float roomByScore = room - (axis == 1 ? kScorePanelRoom : 0.0f);
    const float clear = half[axis] + kCrashClearance;
    // Already clear along this axis. With a half width of 200, clear is 290, so a crash 300 from
    // the dialog's centre needs no move.
    if (std::abs(crash[axis] - shown.center()[axis]) > clear)
        return;
    const float preferred = axis == 0 ? 1.0f : -1.0f;
    // The nearest centre that clears the crash in that direction, but never short of the canvas
    // centre: with centre 640 and clear 290, a crash at 600 gives 890 to the right and 310 to the
    // left.
    auto toward = [&](float direction) {
        return direction > 0.0f ? std::max(centre, crash[axis] + clear)
                                : std::min(centre, crash[axis] - clear);
    };
    // Where each side's room lets the dialog stand, and how far its near edge then is from the
    // crash; the preferred side unless the other leaves the crash clearer.
    auto placed = [&](float direction, float limit) {
        // A dialog too large for the canvas has negative room; raising it to 0 keeps the clamp's
        // bounds in order and leaves the dialog centred.
        limit = std::max(limit, 0.0f);
        return std::clamp(toward(direction), centre - limit, centre + limit);
    };
    // Negative when the dialog would still cover the crash.
    auto gap = [&](float at) { return std::abs(crash[axis] - at) - half[axis]; };
    // With the numbers above and a crash at 900, the right side wants 1190 but is held to 1060, a
    // gap of -40; the left gives 610 and a gap of 90, so the left is taken.
    const float first = placed(preferred, room);
    const float second = placed(-preferred, roomByScore);
    const float target =
        gap(first) >= kCrashClearance || gap(first) >= gap(second) ? first : second;
    // Adds the difference between two canvas positions, because anchoredPosition is an offset from
    // the anchors and not a canvas position itself.
    rt->anchoredPosition[axis] += target - shown.center()[axis];
}
