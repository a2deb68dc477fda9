/*
 * Shows a full-screen advert built from widgets, counts its time down and tells the caller how it
 * ended. open() builds the widget tree and starts the clock, and onUpdate() refreshes the
 * countdown until the time is up. Running out and skip() both go through end(), which calls
 * onResult, while destruction from elsewhere calls onGone instead. The flag ended_ makes sure that
 * at most one of the two is called.
 */
#include "platform/ads/AdInterstitial.h"

#include <cmath>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/WidgetBuild.h"

namespace platform {

namespace {
const glm::vec4 kBackdrop{0.05f, 0.06f, 0.1f, 1.0f};
const glm::vec4 kCard{0.16f, 0.2f, 0.32f, 1.0f};
const glm::vec4 kAccent{0.98f, 0.75f, 0.18f, 1.0f};
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kDim{0.75f, 0.78f, 0.85f, 1.0f};

Text& fillLabel(Scene& scene, Object& parent, std::string text, float fontSize, glm::vec4 color) {
    return addLabel(fillWidget(scene, "Label", parent), std::move(text), fontSize,
                    TextAlignment::MiddleCenter, color, true);
}
} // namespace

// Assigns neither onResult nor onGone; whoever opens the advert has to set them on the returned
// object to hear how it ends.
AdInterstitial& AdInterstitial::open(Engine& engine, bool testMode) {
    Scene& scene = engine.scene();
    Object& root = scene.createObject("AdInterstitial");
    // Built inactive, so every widget has its values before its first lifecycle step.
    root.setActive(false);
    root.addComponent<Canvas>().sortOrder = kSortOrder;
    auto& ad = root.addComponent<AdInterstitial>();
    ad.openedAt_ = engine.time().realtimeSinceStartup();

    // Opaque and a touch target over the whole screen: nothing under the advert shows or reacts.
    fillWidget(scene, "Backdrop", root).addComponent<Image>().color = kBackdrop;

    addLabel(placeWidget(scene, "Caption", root, {0.5f, 1.0f}, {0.0f, -60.0f}, {900.0f, 50.0f}),
             testMode ? "Test advertisement" : "Advertisement", 30.0f, TextAlignment::MiddleCenter,
             kDim);

    Object& card = placeWidget(scene, "Card", root, {0.5f, 0.5f}, {0.0f, 0.0f}, {760.0f, 380.0f});
    auto& cardImage = card.addComponent<Image>();
    cardImage.color = kCard;
    cardImage.cornerRadius = 32.0f;
    cardImage.outlineColor = kAccent;
    cardImage.outlineWidth = 4.0f;
    addLabel(placeWidget(scene, "Headline", card, {0.5f, 0.5f}, {0.0f, 60.0f}, {700.0f, 80.0f}),
             "Thanks for playing!", 56.0f, TextAlignment::MiddleCenter, kAccent, true);
    addLabel(placeWidget(scene, "Body", card, {0.5f, 0.5f}, {0.0f, -40.0f}, {700.0f, 60.0f}),
             "Your game continues in a moment.", 32.0f, TextAlignment::MiddleCenter, kWhite);

    Object& clock =
        placeWidget(scene, "Countdown", root, {1.0f, 1.0f}, {-80.0f, -70.0f}, {90.0f, 90.0f});
    auto& clockImage = clock.addComponent<Image>();
    clockImage.color = kCard;
    // Half of the 90 by 90 side, which rounds the square into a circle.
    clockImage.cornerRadius = 45.0f;
    clockImage.raycastTarget = false;
    ad.countdown_ = &fillLabel(scene, clock, "", 44.0f, kWhite);

    Object& skip =
        placeWidget(scene, "SkipBtn", root, {1.0f, 0.0f}, {-150.0f, 80.0f}, {220.0f, 76.0f});
    auto& skipImage = skip.addComponent<Image>();
    skipImage.color = kAccent;
    skipImage.cornerRadius = 20.0f;
    ad.skipButton_ = &skip.addComponent<Button>();
    ad.skipButton_->addListener([&ad] { ad.skip(); });
    fillLabel(scene, skip, "Skip", 34.0f, kBackdrop);

    // Needs countdown_ and skipButton_, so it comes after both are set. It puts the first number
    // in place and shows or hides the skip button before the tree is activated.
    ad.refresh();
    root.setActive(true);
    return ad;
}

double AdInterstitial::elapsedSeconds() const {
    // Outside a live scene no time counts as passed, so the countdown stands at its full length.
    if (!object().scene().live())
        return 0.0;
    return engine().time().realtimeSinceStartup() - openedAt_;
}

int AdInterstitial::secondsLeft() const {
    const double left = kDurationSeconds - elapsedSeconds();
    // Rounds up, so 2.3 seconds left read as 3. The tiny subtraction keeps a rounding error from
    // adding a second: 2.0000000001 reads as 2, not 3.
    return left <= 0.0 ? 0 : static_cast<int>(std::ceil(left - 1e-9));
}

void AdInterstitial::skip() {
    // Checked here as well as in refresh(), so a call that does not come from the button cannot
    // end the advert early or twice.
    if (!ended_ && skippable())
        end(ShowResult::Skipped);
}

void AdInterstitial::onUpdate() {
    if (ended_)
        return;
    // Uses the same tolerance as secondsLeft(), so the advert ends in the very update in which the
    // countdown would read 0.
    if (elapsedSeconds() + 1e-9 >= kDurationSeconds)
        end(ShowResult::Finished);
    else
        refresh();
}

void AdInterstitial::refresh() {
    countdown_->setText(std::to_string(secondsLeft()));
    Object& skipObject = skipButton_->object();
    // Switches the button only when its state has to change, not on every update.
    if (skipObject.activeSelf() != skippable())
        skipObject.setActive(skippable());
}

void AdInterstitial::end(ShowResult result) {
    // Set before destroy(), so that onDestroy() takes this for a regular end and does not report
    // the advert as gone.
    ended_ = true;
    onGone = nullptr;
    object().destroy();
    // The callback is moved into a local first, so it runs from there and not from a member of the
    // destroyed advert. An empty one is skipped.
    if (auto done = std::move(onResult))
        done(result);
}

void AdInterstitial::onDestroy() {
    // Past this check the advert was destroyed without end(), so no result exists and only onGone
    // is told.
    if (ended_)
        return;
    ended_ = true;
    if (auto gone = std::move(onGone))
        gone();
}

} // namespace platform
