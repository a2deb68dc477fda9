/*
 * Builds the entry's one line of text from the UTC clock and the player's preferences. Two filters
 * keep it cheap: onUpdate calls show() only when the whole second changes, and show() touches the
 * Text only when the finished string differs. The challenge is worked out afresh on each pass, so
 * a new day comes in without any reset.
 */
#include "ui/DailyChallengeEntry.h"

#include "common/BestScore.h"
#include "levels/DailyChallenge.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/prefs/Preferences.h"
#include "platform/widgets/Text.h"
#include "ui/BestScoreText.h"

void DailyChallengeEntry::describe(platform::FieldTable<DailyChallengeEntry>&) {}

DailyChallenge DailyChallengeEntry::today(platform::Engine& engine) {
    return DailyChallenge::of(DailyChallenge::dateAt(engine.time().utcNow()), engine.prefs());
}

std::string DailyChallengeEntry::timeLeftText(std::int64_t seconds) {
    // Rounds up: 61 seconds make 2 minutes, and 3541 make 60, which reads "1 h 0 min left". Only 0
    // seconds gives "0 min left".
    const std::int64_t minutes = (seconds + 59) / 60;
    const std::int64_t hours = minutes / 60;
    if (hours == 0)
        return std::to_string(minutes) + " min left";
    return std::to_string(hours) + " h " + std::to_string(minutes % 60) + " min left";
}

std::string DailyChallengeEntry::detailText(const DailyChallenge& challenge,
                                            std::int64_t secondsLeft, int best) {
    // levelIndex counts from 0 and the display from 1, so index 2 reads "Level 3". A best of 0 is
    // taken as no run.
    return "Level " + std::to_string(challenge.levelIndex + 1) + " - " + timeLeftText(secondsLeft) +
           " - " +
           (best > 0 ? "best " + BestScoreText::groupDigits(best) : std::string("no run yet"));
}

void DailyChallengeEntry::onCreate() {
    platform::Object* o = object().findChild("Detail");
    detail_ = o ? o->getComponent<platform::Text>() : nullptr;
    if (!detail_)
        throw platform::Error("DailyChallengeEntry on '" + object().name() +
                              "' needs a child \"Detail\" with a Text");
    show();
}

void DailyChallengeEntry::onUpdate() {
    // Once a second is enough for a minute's display, and the menu's frames stay light.
    const auto second = static_cast<std::int64_t>(engine().time().utcNow());
    if (second != shownSecond_)
        show();
}

void DailyChallengeEntry::show() {
    const double now = engine().time().utcNow();
    // Stored before the early return below; otherwise an unchanged text would bring onUpdate back
    // here every frame.
    shownSecond_ = static_cast<std::int64_t>(now);
    const DailyChallenge challenge = today(engine());
    const int best = BestScore::read(engine().prefs(), DailyChallenge::boardOf(challenge.date));
    std::string text = detailText(challenge, DailyChallenge::secondsLeft(now), best);
    if (text == shown_)
        return;
    shown_ = std::move(text);
    detail_->setText(shown_);
}
