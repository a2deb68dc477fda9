/*
 * Opens a level chooser in place of the game-over dialog and loads the level picked there. The
 * chooser is shown and hidden by its scale, through scalePanel, whose end callback runs the next
 * step: announcing the open panel, bringing the game-over dialog back, or leaving the run and
 * loading. Scrolling, locks and the shake come from the shared carousel functions, while the flags
 * and the selection they work on are kept here.
 */
#include "ui/PauseChooseLevel.h"

#include <string>

#include "common/GameEvents.h"
#include "game/GameController.h"
#include "levels/LevelController.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/scene/AudioClip.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneManager.h"
#include "platform/tween/TweenManager.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Scrollbar.h"
#include "platform/widgets/Text.h"
#include "ui/AsynchronousLoad.h"
#include "ui/LevelCarousel.h"

void PauseChooseLevel::describe(platform::FieldTable<PauseChooseLevel>& t) {
    using P = PauseChooseLevel;
    t.field("levelScrollRect", &P::levelScrollRect);
    t.method("LevelScrollRight", &P::LevelScrollRight)
        .method("LevelScrollLeft", &P::LevelScrollLeft)
        .method("ShowChooseLevel", &P::ShowChooseLevel)
        .method("CloseChooseLevel", &P::CloseChooseLevel)
        .field("lockedSound", &P::lockedSound)
        .method("LoadLevel", &P::LoadLevel);
}

void PauseChooseLevel::onCreate() {
    if (platform::Object* controller = scene().find("GameController"))
        GC = controller->getComponent<GameController>();
    platform::Object* gui = scene().find("GUI");
    // Logs each missing path and returns null, so one absent object does not stop the others from
    // being bound.
    auto bind = [gui](const char* path) {
        platform::Object* o = gui ? gui->findChild(path) : nullptr;
        if (!o)
            platform::Log::error(std::string("PauseChooseLevel: \"GUI/") + path + "\" is missing");
        return o;
    };
    if (platform::Object* bar = bind("LoadingDialog/Loader"))
        loader = &bar->transform();
    level = bind("Levels");
    gameOverDialog = bind("GameOverDialog");
    levelContainer = bind("Levels/Test/ScrollRect/Container");
    if (!GC)
        platform::Log::error("PauseChooseLevel: no GameController on \"GameController\"");
}

void PauseChooseLevel::onStart() {
    checkLevelIfUnlock();
}

void PauseChooseLevel::checkLevelIfUnlock() {
    LevelController* lc = GC ? GC->getLevelController() : nullptr;
    if (!lc || !levelContainer)
        return;
    // Both callbacks are empty: unlike the main menu, the chooser neither stores open locks nor
    // logs cards without an overlay.
    showLevelLocks(engine(), *levelContainer, *lc, "to unlock this level", {}, {});
    showLevelBests(engine(), *levelContainer, *lc);
}

void PauseChooseLevel::LevelScrollRight() {
    scrollLevelCarousel(engine(), levelScrollRect, GC, 1, scrollMoveFlag, selectedLevel);
}
void PauseChooseLevel::LevelScrollLeft() {
    scrollLevelCarousel(engine(), levelScrollRect, GC, -1, scrollMoveFlag, selectedLevel);
}

// Starts from the given scale, not the panel's present one. `atEnd` may be null; otherwise it runs
// on this component, which therefore has to outlive the tween.
void PauseChooseLevel::scalePanel(float from, float to, void (PauseChooseLevel::*atEnd)()) {
    platform::Object* panel = level;
    engine().tweens().start(
        kPanelTween, from, to, kPanelSeconds, platform::TweenCurve::SineEaseIn,
        [panel](float v) {
            if (panel)
                panel->transform().setLocalScale(glm::vec3(v));
        },
        [this, atEnd] {
            if (atEnd)
                (this->*atEnd)();
        });
}

void PauseChooseLevel::ShowChooseLevel() {
    // Refreshed at each opening, since locks and best scores may have changed since onStart.
    checkLevelIfUnlock();
    // Hidden at once, without a tween, so it does not show behind the growing panel.
    if (gameOverDialog)
        gameOverDialog->transform().setLocalScale(glm::vec3(0.0f));
    scalePanel(0.0f, 1.0f, &PauseChooseLevel::announceOpen);
}

// Runs when the opening tween ends, so the event is sent for a panel at full size.
void PauseChooseLevel::announceOpen() {
    if (level)
        GameEvents::emit(engine(), "menu", {{"dialog", level->name()}});
}

// The game-over dialog returns only after the panel has shrunk to nothing, so the two are not seen
// together.
void PauseChooseLevel::CloseChooseLevel() {
    scalePanel(1.0f, 0.0f, &PauseChooseLevel::restoreGameOverDialog);
}

void PauseChooseLevel::restoreGameOverDialog() {
    if (gameOverDialog)
        gameOverDialog->transform().setLocalScale(glm::vec3(kGameOverDialogScale));
}

void PauseChooseLevel::LoadLevel() {
    LevelController* lc = GC ? GC->getLevelController() : nullptr;
    // Until a scroll ends the selection is still the previous card, so Play is ignored meanwhile.
    if (!lc || scrollMoveFlag)
        return;
    if (lc->IsLevelLock(selectedLevel)) {
        if (lockedSound)
            engine().sound().playSound(lockedSound, 1.0f, false, nullptr);
        if (levelContainer)
            startRoutine(
                shakeLockedCard(engine(),
                                levelContainer->findChild(
                                    lc->levelInfos[static_cast<std::size_t>(selectedLevel)].Name),
                                cardShaking_));
        // A locked level ends here with the chooser still open, so the player can scroll on to
        // another.
        return;
    }
    closeLevelOpenLoader();
}

// The load waits for the panel to close: openLoader is the end callback of this tween.
void PauseChooseLevel::closeLevelOpenLoader() {
    scalePanel(1.0f, 0.0f, &PauseChooseLevel::openLoader);
}

void PauseChooseLevel::openLoader() {
    // The run is left before the load routine starts.
    if (GC)
        GC->leaveRun();
    // The bar's parent is the "LoadingDialog" object that onCreate bound it under; full scale
    // makes the dialog visible.
    if (loader && loader->parent())
        loader->parent()->setLocalScale(glm::vec3(1.0f));
    startRoutine(AsynchronousLoad(
        engine(), SceneNames::levelScene(GC ? GC->getLevelController() : nullptr, selectedLevel),
        loader));
}
