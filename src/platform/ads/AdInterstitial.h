#pragma once

#include <functional>

#include "platform/ads/Advertisement.h"
#include "platform/core/Component.h"

namespace platform {

class Button;
class Engine;
class Text;

// The local advertisement on screen: a full-screen panel above every other interface that runs
// for kDurationSeconds of real time with a countdown of the seconds left, and offers a skip
// button from kSkipAfterSeconds on. Real time, so it runs while the game is frozen at time
// scale 0. Built in code on a Canvas root of its own, "AdInterstitial", destroyed when it ends.
class AdInterstitial : public Component {
public:
    static constexpr int kSortOrder = 1000;
    static constexpr double kDurationSeconds = 5.0;
    static constexpr double kSkipAfterSeconds = 3.0;

    // Called once, with Finished when the time has run out or Skipped when the player skipped.
    std::function<void(ShowResult)> onResult;
    // Called instead when the panel goes with its scene before it ended.
    std::function<void()> onGone;

    // Builds the panel in the engine's active scene; it starts counting at once.
    static AdInterstitial& open(Engine& engine, bool testMode);

    // Real seconds since it opened, as of the current frame.
    double elapsedSeconds() const;
    // Whole seconds left, rounded up, as the countdown shows them.
    int secondsLeft() const;
    bool skippable() const { return elapsedSeconds() + 1e-9 >= kSkipAfterSeconds; }
    bool ended() const { return ended_; }
    // Ends it as Skipped; does nothing before it is skippable.
    void skip();

    Text* countdownText() const { return countdown_; }
    Button* skipButton() const { return skipButton_; }

    void onUpdate() override;
    void onDestroy() override;

private:
    void refresh();
    void end(ShowResult result);

    double openedAt_ = 0.0;
    Text* countdown_ = nullptr;
    Button* skipButton_ = nullptr;
    bool ended_ = false;
};

} // namespace platform
