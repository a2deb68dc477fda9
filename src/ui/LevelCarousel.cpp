#include "ui/LevelCarousel.h"

#include "game/BestScore.h"
#include "game/GameController.h"
#include "levels/LevelController.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/scene/SceneManager.h"
#include "platform/tween/TweenManager.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Scrollbar.h"
#include "platform/widgets/Text.h"
#include "ui/BestScoreText.h"

namespace {
constexpr char kScrollTween[] = "LevelScroll";
constexpr float kScrollExtra = 0.0239f;
constexpr float kScrollSeconds = 0.5f;
} // namespace

void scrollLevelCarousel(platform::Engine& engine, platform::ScrollRect* rect, GameController* gc,
                         int direction, bool& moving, int& selected) {
    if (moving)
        return;
    platform::Scrollbar* bar = rect ? rect->horizontalScrollbar : nullptr;
    if (!bar)
        return;
    moving = true;
    const int n = rect->contentChildCount();
    const float from = bar->value();
    const float step = (n > 0 ? 1.0f / static_cast<float>(n) : 0.0f) + kScrollExtra;
    engine.tweens().start(
        kScrollTween, from, from + static_cast<float>(direction) * step, kScrollSeconds,
        platform::TweenCurve::SineEaseIn, [bar](float v) { bar->setValue(v); },
        [gc, direction, &moving, &selected] {
            LevelController* lc = gc ? gc->getLevelController() : nullptr;
            const int last = lc ? static_cast<int>(lc->levelInfos.size()) - 1 : 0;
            const int next = selected + direction;
            if (next >= 0 && next <= last)
                selected = next;
            moving = false;
        });
}

void showLevelBests(platform::Engine& engine, platform::Object& container,
                    const LevelController& levels) {
    for (const LevelsInfo& info : levels.levelInfos) {
        platform::Object* item = container.findChild(info.Name);
        platform::Object* line = item ? item->findChild("Frame/Best") : nullptr;
        platform::Object* label = line ? line->findChild("Label") : nullptr;
        auto* text = label ? label->getComponent<platform::Text>() : nullptr;
        if (!text)
            continue;
        const int best = BestScore::read(engine.prefs(), info.Name);
        if (best > 0)
            text->setText("Best " + BestScoreText::groupDigits(best));
        line->setActive(best > 0);
    }
}

void showLevelLocks(platform::Engine& engine, platform::Object& container,
                    const LevelController& levels, const std::string& hintEnd,
                    const std::function<void(const LevelsInfo&)>& unlocked,
                    const std::function<void(const LevelsInfo&)>& missing) {
    for (const LevelsInfo& info : levels.levelInfos) {
        platform::Object* item = container.findChild(info.Name);
        platform::Object* locked = item ? item->findChild("Locked") : nullptr;
        if (!locked) {
            if (missing)
                missing(info);
            continue;
        }
        // A level whose scene is not in the build yet keeps its card locked, whatever the store.
        const bool playable = engine.scenes().hasData(info.Name);
        if (info.Lock || !playable)
            if (platform::Object* msg = locked->findChild("Msg"))
                if (auto* text = msg->getComponent<platform::Text>())
                    text->setText("Try to score " + std::to_string(info.ReachScoreToUnlock) +
                                  " points " + hintEnd);
        if (info.Lock)
            continue;
        if (unlocked)
            unlocked(info);
        if (playable)
            locked->setActive(false);
    }
}
