#pragma once

#include <functional>
#include <string>

#include "platform/core/Routine.h"

class GameController;
class LevelController;
struct LevelsInfo;

namespace platform {
class Engine;
class Object;
class ScrollRect;
} // namespace platform

// One step of a level carousel (the main menu's and the in-game chooser's): the scrollbar moves
// by one card (1/N) and a little more, over half a second; while it moves a second scroll is
// dropped. At its end the selected index follows, kept within the level catalogue, or within the
// cards when player levels follow the catalogue's; then `moved` runs. With those further cards
// the step is the distance between two cards, 1/(N - 1), which the first step only comes close
// to for the catalogue's seven. `moving` and `selected` belong to the caller and must outlive
// the tween.
void scrollLevelCarousel(platform::Engine& engine, platform::ScrollRect* rect, GameController* gc,
                         int direction, bool& moving, int& selected,
                         std::function<void()> moved = {});

// The lock on each level card of a carousel, in catalogue order: a level that is locked, or whose
// scene is not in the build yet, keeps its "Locked" overlay, whose "Msg" says "Try to score N
// points " followed by `hintEnd` and, on a line of its own, the level to score them in ("in
// Level 1", the card title of the level before it); a playable unlocked level loses it (an overlay
// is never shown again here). `unlocked` runs for each level the catalogue has unlocked, playable
// or not; `missing` for each card without an overlay.
void showLevelLocks(platform::Engine& engine, platform::Object& container,
                    const LevelController& levels, const std::string& hintEnd,
                    const std::function<void(const LevelsInfo&)>& unlocked,
                    const std::function<void(const LevelsInfo&)>& missing);

// Each card's "Frame/Best" line shows its level's stored best, hidden while there is none.
void showLevelBests(platform::Engine& engine, platform::Object& container,
                    const LevelController& levels);

// Play on a locked card answers with a short shake of the card, in real time (the in-game chooser
// runs over a frozen run). `shaking` belongs to the caller and must outlive the routine; a press
// during a shake is left alone, so the card always comes back to where it stood.
platform::Routine shakeLockedCard(platform::Engine& engine, platform::Object* card, bool& shaking);
