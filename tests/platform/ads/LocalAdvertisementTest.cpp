/*
 * Drives a locally drawn advert through its life: refused before initialisation, counting down,
 * finishing, being skipped, and being dropped with its scene. Most tests share a fixture that
 * loads a small interface, initialises the adverts and freezes game time, so progress can come
 * only from real time. Results arrive through the callback given to show and are collected in a
 * list, which lets a test prove that a result came once or not at all. Frames default to a
 * thirtieth of a second, so the step counts in the tests translate directly into seconds.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/ads/AdInterstitial.h"
#include "platform/ads/LocalAdvertisement.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "support/TestWorld.h"

namespace {

using platform::AdInterstitial;
using platform::LocalAdvertisement;
using platform::ShowResult;
using tapstop::test::TestWorld;

// The game's own interface under the advert.
constexpr const char* kScene =
    R"({"objects": [{"name": "GUI", "components": [{"type": "Canvas"}]}]})";

struct AdWorld {
    AdWorld() {
        world.load(kScene);
        ads.initialize("3021544", false);
        // At scale 0 the game clock stands still, so a countdown tied to scaled time would never
        // move.
        world.engine->time().setTimeScale(0.0f);
    }
    AdInterstitial& show() {
        // The callback writes through this fixture, so the fixture must stay in place while an
        // advert is up.
        ads.show("video", [this](ShowResult r) { results.push_back(r); });
        EXPECT_NE(ads.showing(), nullptr);
        return *ads.showing();
    }
    std::string countdown() const { return ads.showing()->countdownText()->text; }
    // One frame with the finger going down on the skip button's spot, one with it coming up.
    void tapSkipSpot(AdInterstitial& ad) {
        // The spot is read from the layout, not from whether the button can be seen, so a tap can
        // also be aimed at it while it is still hidden.
        const glm::vec2 at =
            ad.skipButton()->object().getComponent<platform::RectTransform>()->rect().center();
        world.engine->input().pressFinger(0, at);
        world.step();
        world.engine->input().releaseFinger(0, at);
        world.step();
    }
    // Must stay declared before the adverts, which are built on its engine: members are
    // constructed in this order and destroyed in reverse.
    TestWorld world;
    LocalAdvertisement ads{*world.engine};
    std::vector<ShowResult> results;
};

TEST(LocalAdvertisementTest, ReadyOnlyOnceInitialisedWithAGameIdentifier) {
    TestWorld w;
    w.load(kScene);
    LocalAdvertisement ads(*w.engine);
    EXPECT_FALSE(ads.isInitialized());
    EXPECT_FALSE(ads.isReady("video"));
    std::optional<ShowResult> result;
    {
        platform::LogCapture log;
        ads.show("video", [&](ShowResult r) { result = r; });
        // Neither an empty identifier nor one with a letter among its digits counts as
        // initialisation.
        ads.initialize("", false);
        ads.initialize("30x1544", false);
        EXPECT_EQ(log.count(platform::LogLevel::Error), 2);
    }
    EXPECT_EQ(result, ShowResult::Failed);
    EXPECT_FALSE(ads.isInitialized());
    EXPECT_EQ(w.find("AdInterstitial"), nullptr);

    ads.initialize("3021544", true);
    EXPECT_TRUE(ads.isInitialized());
    EXPECT_EQ(ads.gameId(), "3021544");
    EXPECT_TRUE(ads.isReady("video"));
    EXPECT_TRUE(ads.isReady("")); // the default placement
    EXPECT_FALSE(ads.isReady("rewardedVideo"));
}

TEST(LocalAdvertisementTest, CountsDownInRealTimeWhileTheGameIsFrozen) {
    AdWorld a;
    const double gameClock = a.world.engine->time().time();
    a.show();
    EXPECT_FALSE(a.ads.isReady("video")); // one advert at a time
    EXPECT_EQ(a.countdown(), "5");
    a.world.stepSeconds(1.0);
    EXPECT_EQ(a.countdown(), "4");
    // 4.5 s have now passed. The 0.5 s left is shown rounded up, as "1", so the text does not
    // reach "0" while the advert still runs.
    a.world.stepSeconds(3.5);
    EXPECT_EQ(a.countdown(), "1");
    EXPECT_TRUE(a.results.empty());
    EXPECT_DOUBLE_EQ(a.world.engine->time().time(), gameClock);
}

TEST(LocalAdvertisementTest, FinishesAfterFiveSecondsOnce) {
    AdWorld a;
    a.show();
    a.world.step(149); // 4.97 s
    EXPECT_TRUE(a.results.empty());
    // Frame 150 completes the 5 s.
    a.world.step();
    EXPECT_EQ(a.results, std::vector<ShowResult>{ShowResult::Finished});
    a.world.step(30);
    EXPECT_EQ(a.results.size(), 1u);
    EXPECT_EQ(a.world.find("AdInterstitial"), nullptr);
    EXPECT_TRUE(a.ads.isReady("video"));
}

TEST(LocalAdvertisementTest, SkipsOnlyFromThreeSecondsOn) {
    AdWorld a;
    AdInterstitial& ad = a.show();
    a.world.step(85); // 2.83 s: the tap's frames end before 3 s
    EXPECT_FALSE(ad.skipButton()->object().activeInHierarchy());
    a.tapSkipSpot(ad);
    // Calling skip directly must be refused too, so the time limit does not rest on the button
    // being hidden.
    ad.skip();
    EXPECT_TRUE(a.results.empty());

    // 85 frames, two for the first tap and these three make 90, which is 3 s.
    a.world.step(3);
    ASSERT_TRUE(ad.skipButton()->object().activeInHierarchy());
    a.tapSkipSpot(ad);
    EXPECT_EQ(a.results, std::vector<ShowResult>{ShowResult::Skipped});
    // Passes the 5 s mark, where a skipped advert that was still counting would report a second
    // result.
    a.world.stepSeconds(3.0);
    EXPECT_EQ(a.results.size(), 1u);
    EXPECT_TRUE(a.ads.isReady("video"));
}

TEST(LocalAdvertisementTest, LeavingTheSceneEndsTheAdvertWithoutCallingBack) {
    AdWorld a;
    a.show();
    a.world.step(10);
    a.world.load(kScene, "Other");
    // Longer than a full advert, so a countdown that outlived its scene would have called back by
    // now.
    a.world.stepSeconds(6.0);
    EXPECT_TRUE(a.results.empty());
    EXPECT_TRUE(a.ads.isReady("video"));
}

} // namespace
