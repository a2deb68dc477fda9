#pragma once

class GameController;

namespace platform {
class Engine;
class ScrollRect;
} // namespace platform

// One step of a level carousel (the main menu's and the in-game chooser's): the scrollbar moves
// by one card (1/N) and a little more, over half a second; while it moves a second scroll is
// dropped. At its end the selected index follows, kept within the level catalogue.
// `moving` and `selected` belong to the caller and must outlive the tween.
void scrollLevelCarousel(platform::Engine& engine, platform::ScrollRect* rect, GameController* gc,
                         int direction, bool& moving, int& selected);
