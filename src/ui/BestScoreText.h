#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

class GameController;

namespace platform {
class Text;
}

// Shows the level's best score on the Text of its object: "Best 12 300" in the heads-up display;
// in the game-over dialog (`gameOverLine`) "New best!" with the old best beside it when the run
// beat it. Digits are grouped by thousands with a thin space.
class BestScoreText : public platform::Behaviour {
public:
    bool gameOverLine = false;

    static void describe(platform::FieldTable<BestScoreText>& t);
    // "12 300" with U+2009 between the groups; negative values keep their sign.
    static std::string groupDigits(int value);

    void onCreate() override;
    void onUpdate() override;

private:
    void show();

    GameController* gc_ = nullptr;
    platform::Text* text_ = nullptr;
    int shownBest_ = -1;
    int shownPrevious_ = -1;
};
