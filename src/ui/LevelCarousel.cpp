/*
 * Scrolls a carousel by a card, writes lock messages and best scores onto its cards and shakes a
 * locked one. The functions keep no state of their own: the caller's flags and selection come in
 * by reference and are still written after the starting call has returned. Cards are matched to
 * catalogue levels by object name, and a card that is not found is passed over.
 */
#include "ui/LevelCarousel.h"

#include <algorithm>
#include <cmath>

#include "common/BestScore.h"
#include "game/GameController.h"
#include "levels/LevelController.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneManager.h"
#include "platform/tween/TweenManager.h"
#include "platform/widgets/RectTransform.h"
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
                         int direction, bool& moving, int& selected, std::function<void()> moved) {
    if (moving)
        return;
    platform::Scrollbar* bar = rect ? rect->horizontalScrollbar : nullptr;
    if (!bar)
        return;
    // Set only once the bar is known to exist. The reset is in the tween's end callback, so a
    // return between the two would block later scrolls.
    moving = true;
    LevelController* lc = gc ? gc->getLevelController() : nullptr;
    const int levels = lc ? static_cast<int>(lc->levelInfos.size()) : 0;
    const int n = rect->contentChildCount();
    const float from = bar->value();
    // Seven cards for seven levels give 1/7 + 0.0239, about 0.1668, close to the true spacing of
    // 1/6. Nine cards for seven levels give 1/8. The n > 1 test keeps the divisor above zero.
    const float step = n > levels && n > 1 ? 1.0f / static_cast<float>(n - 1)
                       : n > 0             ? 1.0f / static_cast<float>(n) + kScrollExtra
                                           : 0.0f;
    const int last = std::max(levels, n) - 1;
    engine.tweens().start(
        kScrollTween, from, from + static_cast<float>(direction) * step, kScrollSeconds,
        platform::TweenCurve::SineEaseIn, [bar](float v) { bar->setValue(v); },
        [direction, last, &moving, &selected, moved = std::move(moved)] {
            // A step past either end leaves the selection alone: from 0, a step left gives -1 and
            // is refused. The flag is still cleared and `moved` still runs.
            const int next = selected + direction;
            if (next >= 0 && next <= last)
                selected = next;
            moving = false;
            if (moved)
                moved();
        });
}

namespace {
// "\nin Level 1": where a locked level's points are to be scored, the level before it in the
// catalogue, by its card's title.
std::string scoreIn(const platform::Object& container, const LevelController& levels,
                    const LevelsInfo& info) {
    // The match is by address, so `info` must be an element of this very list, not a copy. The
    // search starts at 1 because the first level has none before it; that level gets an empty
    // string.
    const auto& all = levels.levelInfos;
    for (std::size_t i = 1; i < all.size(); ++i) {
        if (&all[i] != &info)
            continue;
        const platform::Object* card = container.findChild(all[i - 1].Name);
        const platform::Object* title = card ? card->findChild("Frame/Title/Label") : nullptr;
        const auto* text = title ? title->getComponent<platform::Text>() : nullptr;
        return "\nin " + (text && !text->text.empty() ? text->text : all[i - 1].Name);
    }
    return "";
}

constexpr float kShakeSeconds = 0.4f;
constexpr float kShakeReach = 14.0f; // reference units
constexpr float kShakeSwings = 3.0f;
} // namespace

platform::Routine shakeLockedCard(platform::Engine& engine, platform::Object* card, bool& shaking) {
    auto* rt = card ? card->getComponent<platform::RectTransform>() : nullptr;
    if (!rt || shaking)
        co_return;
    shaking = true;
    const float home = rt->anchoredPosition.x;
    const double start = engine.time().realtimeSinceStartup();
    // Time is measured from the start, not summed per frame, so the frame rate does not change the
    // length of the shake.
    for (float t = 0.0f; t < kShakeSeconds;
         t = static_cast<float>(engine.time().realtimeSinceStartup() - start)) {
        // The swing dies away evenly: at t = 0.1 the fade is 0.75 and the sine is -1, which puts
        // the card 10.5 units left of home.
        const float fade = 1.0f - t / kShakeSeconds;
        rt->anchoredPosition.x =
            home +
            kShakeReach * fade * std::sin(2.0f * 3.14159265f * kShakeSwings * t / kShakeSeconds);
        co_await platform::NextFrame{};
    }
    // The loop ends without drawing an offset of exactly zero, so home is put back by hand.
    rt->anchoredPosition.x = home;
    shaking = false;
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
        // Set both ways, so a later call brings back a line that was hidden before the first
        // score.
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
            // A level without an overlay is reported here and nothing more: `unlocked` does not
            // run for it, even when it is open.
            if (missing)
                missing(info);
            continue;
        }
        // A level whose scene is not in the build yet keeps its card locked, whatever the store.
        const bool playable = engine.scenes().hasData(info.Name);
        // Comes before the Lock test below so that an unlocked level without a scene gets its
        // message too.
        if (info.Lock || !playable)
            if (platform::Object* msg = locked->findChild("Msg"))
                if (auto* text = msg->getComponent<platform::Text>())
                    text->setText("Try to score " + std::to_string(info.ReachScoreToUnlock) +
                                  " points " + hintEnd + scoreIn(container, levels, info));
        if (info.Lock)
            continue;
        if (unlocked)
            unlocked(info);
        if (playable)
            locked->setActive(false);
    }
}
