#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class Text;
}

struct DailyChallenge;

// The main menu's "Daily challenge" entry: its child "Detail" says the day's level, the time left
// until the next UTC midnight and the player's best of the day, e.g. "Level 3 - 5 h 12 min left -
// best 4 200". The text is laid out again only when a minute turns or the day's best changes.
class DailyChallengeEntry : public platform::Behaviour {
public:
    static void describe(platform::FieldTable<DailyChallengeEntry>& t);
    // The challenge of the engine's current date for this player's opened levels.
    static DailyChallenge today(platform::Engine& engine);
    // "5 h 12 min left", "12 min left"; a part of a minute counts as a minute.
    static std::string timeLeftText(std::int64_t seconds);
    static std::string detailText(const DailyChallenge& challenge, std::int64_t secondsLeft,
                                  int best);

    void onCreate() override;
    void onUpdate() override;
    const std::string& shownText() const { return shown_; }

private:
    void show();

    platform::Text* detail_ = nullptr;
    std::string shown_;
    std::int64_t shownSecond_ = -1;
};
