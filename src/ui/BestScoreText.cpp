/*
 * Keeps one Text in step with the scores of the GameController found by name in the scene.
 * Creation looks up both and throws when either is missing, so the later methods use the pointers
 * unchecked. Each frame compares the current scores with the pair last shown, and show() stores
 * that pair before it picks the wording.
 */
#include "ui/BestScoreText.h"

#include <cstdlib>

#include "game/GameController.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/widgets/Text.h"

namespace {
constexpr char kThinSpace[] = "\u2009";
}

void BestScoreText::describe(platform::FieldTable<BestScoreText>& t) {
    t.field("gameOverLine", &BestScoreText::gameOverLine);
}

std::string BestScoreText::groupDigits(int value) {
    // Widened before the sign is dropped, because the magnitude of the lowest int does not fit in
    // an int.
    const std::string digits = std::to_string(std::llabs(static_cast<long long>(value)));
    std::string out = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever the digits still to come are a multiple of three: in "12300"
        // that is at i = 2, giving "12 300". The test on i keeps "123" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += kThinSpace;
        out += digits[i];
    }
    return out;
}

void BestScoreText::onCreate() {
    platform::Object* controller = scene().find("GameController");
    gc_ = controller ? controller->getComponent<GameController>() : nullptr;
    if (!gc_)
        throw platform::Error("GameController component is missing");
    text_ = object().getComponent<platform::Text>();
    if (!text_)
        throw platform::Error("BestScoreText on '" + object().name() + "' needs a Text");
    show();
}

void BestScoreText::onUpdate() {
    // The best changes once a run at most: rebuild the text only then.
    if (gc_->getBestScore() != shownBest_ || gc_->getPreviousBest() != shownPrevious_)
        show();
}

void BestScoreText::show() {
    shownBest_ = gc_->getBestScore();
    shownPrevious_ = gc_->getPreviousBest();
    // An old best of 0 counts as none and is left out of the line.
    if (gameOverLine && gc_->isNewBest())
        text_->setText(shownPrevious_ > 0 ? "New best! Old best " + groupDigits(shownPrevious_)
                                          : std::string("New best!"));
    else
        text_->setText((gc_->dailyDate().empty() ? "Best " : "Best today ") +
                       groupDigits(shownBest_));
}
