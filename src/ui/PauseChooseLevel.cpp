#include "ui/PauseChooseLevel.h"

#include <string>

#include "game/GameController.h"
#include "game/GameEvents.h"
#include "levels/LevelController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneManager.h"
#include "platform/tween/TweenManager.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Scrollbar.h"
#include "platform/widgets/Text.h"
#include "ui/AsynchronousLoad.h"

void PauseChooseLevel::describe(platform::FieldTable<PauseChooseLevel>& t) {
    using P = PauseChooseLevel;
    t.field("levelScrollRect", &P::levelScrollRect);
    t.method("LevelScrollRight", &P::LevelScrollRight)
        .method("LevelScrollLeft", &P::LevelScrollLeft)
        .method("ShowChooseLevel", &P::ShowChooseLevel)
        .method("CloseChooseLevel", &P::CloseChooseLevel)
        .method("LoadLevel", &P::LoadLevel);
}

void PauseChooseLevel::onCreate() {
    if (platform::Object* controller = scene().find("GameController"))
        GC = controller->getComponent<GameController>();
    platform::Object* gui = scene().find("GUI");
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
    for (const LevelsInfo& info : lc->levelInfos) {
        platform::Object* item = levelContainer->findChild(info.Name);
        platform::Object* locked = item ? item->findChild("Locked") : nullptr;
        if (!locked)
            continue;
        // A level whose scene is not in the build yet keeps its card locked, whatever the store.
        const bool playable = engine().scenes().hasData(info.Name);
        if (info.Lock || !playable) {
            if (platform::Object* msg = locked->findChild("Msg"))
                if (auto* text = msg->getComponent<platform::Text>())
                    text->setText("Try to score " + std::to_string(info.ReachScoreToUnlock) +
                                  " points to unlock this level");
        } else {
            locked->setActive(false);
        }
    }
}

void PauseChooseLevel::LevelScrollRight() {
    scroll(1);
}
void PauseChooseLevel::LevelScrollLeft() {
    scroll(-1);
}

void PauseChooseLevel::scroll(int direction) {
    if (scrollMoveFlag)
        return;
    platform::Scrollbar* bar = levelScrollRect ? levelScrollRect->horizontalScrollbar : nullptr;
    if (!bar)
        return;
    scrollMoveFlag = true;
    const int n = levelScrollRect->contentChildCount();
    const float from = bar->value();
    const float step = (n > 0 ? 1.0f / static_cast<float>(n) : 0.0f) + kScrollExtra;
    engine().tweens().start(
        kScrollTween, from, from + static_cast<float>(direction) * step, kScrollSeconds,
        platform::TweenCurve::SineEaseIn, [bar](float v) { bar->setValue(v); },
        [this, direction] {
            LevelController* lc = GC ? GC->getLevelController() : nullptr;
            const int last = lc ? static_cast<int>(lc->levelInfos.size()) - 1 : 0;
            const int next = selectedLevel + direction;
            if (next >= 0 && next <= last)
                selectedLevel = next;
            scrollMoveFlag = false;
        });
}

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
    checkLevelIfUnlock();
    if (gameOverDialog)
        gameOverDialog->transform().setLocalScale(glm::vec3(0.0f));
    scalePanel(0.0f, 1.0f, &PauseChooseLevel::announceOpen);
}

void PauseChooseLevel::announceOpen() {
    if (level)
        GameEvents::emit(engine(), "menu", {{"dialog", level->name()}});
}

void PauseChooseLevel::CloseChooseLevel() {
    scalePanel(1.0f, 0.0f, &PauseChooseLevel::restoreGameOverDialog);
}

void PauseChooseLevel::restoreGameOverDialog() {
    if (gameOverDialog)
        gameOverDialog->transform().setLocalScale(glm::vec3(kGameOverDialogScale));
}

void PauseChooseLevel::LoadLevel() {
    LevelController* lc = GC ? GC->getLevelController() : nullptr;
    if (!lc || lc->IsLevelLock(selectedLevel) || scrollMoveFlag)
        return;
    closeLevelOpenLoader();
}

void PauseChooseLevel::closeLevelOpenLoader() {
    scalePanel(1.0f, 0.0f, &PauseChooseLevel::openLoader);
}

void PauseChooseLevel::openLoader() {
    if (loader && loader->parent())
        loader->parent()->setLocalScale(glm::vec3(1.0f));
    startRoutine(AsynchronousLoad(engine(), SceneNames::levelScene(selectedLevel), loader));
}
