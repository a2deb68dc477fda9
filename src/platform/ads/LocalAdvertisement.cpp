/*
 * Lets at most one interstitial be open at a time, tracked by showing_. initialize stores the
 * identifier that makes the service ready, show opens the panel and hangs two callbacks on it, and
 * whichever of them runs clears showing_, which makes isReady true again. The panel belongs to the
 * scene, so the pointer is borrowed and valid only until one of those callbacks has run.
 */
#include "platform/ads/LocalAdvertisement.h"

#include <algorithm>
#include <cctype>

#include "platform/ads/AdInterstitial.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace platform {

namespace {
bool knownPlacement(const std::string& placement) {
    return placement.empty() || placement == LocalAdvertisement::kVideoPlacement;
}
} // namespace

LocalAdvertisement::~LocalAdvertisement() {
    // Both callbacks capture this, so they are detached before the panel is destroyed; otherwise
    // its end could call back into a half-destroyed service.
    if (showing_) {
        showing_->onResult = nullptr;
        showing_->onGone = nullptr;
        showing_->object().destroy();
    }
}

void LocalAdvertisement::initialize(const std::string& gameId, bool testMode) {
    const bool digits = !gameId.empty() && std::all_of(gameId.begin(), gameId.end(), [](char c) {
        // The cast is needed because isdigit is undefined for negative char values.
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    if (!digits) {
        Log::error("Advertisement: the game identifier \"" + gameId +
                   "\" is not a number as the service issues them; not initialised");
        return;
    }
    gameId_ = gameId;
    testMode_ = testMode;
}

bool LocalAdvertisement::isReady(const std::string& placement) const {
    return isInitialized() && knownPlacement(placement) && !showing_;
}

void LocalAdvertisement::show(const std::string& placement,
                              std::function<void(ShowResult)> result) {
    if (!isReady(placement)) {
        const char* why = !isInitialized()             ? "the service is not initialised"
                          : !knownPlacement(placement) ? "there is no such placement"
                                                       : "an advert is already on screen";
        Log::warning("Advertisement: cannot show the placement \"" + placement + "\": " + why);
        if (result)
            result(ShowResult::Failed);
        return;
    }
    AdInterstitial& ad = AdInterstitial::open(engine_, testMode_);
    showing_ = &ad;
    ad.onResult = [this, result = std::move(result)](ShowResult r) {
        // Cleared before the caller's result runs, so that the result may itself call show again.
        showing_ = nullptr;
        if (result)
            result(r);
    };
    ad.onGone = [this] {
        showing_ = nullptr;
        Log::info("Advertisement: the scene changed while an advert was on screen");
    };
}

} // namespace platform
