#pragma once

#include <functional>
#include <string>

#include "platform/ads/Advertisement.h"

namespace platform {

class AdInterstitial;
class Engine;

// The advertisement service on this machine: one placement, "video" (also the default, asked
// for with an empty name), shown as an in-game interstitial (AdInterstitial) that reports
// Finished after its five seconds or Skipped when the player skips it.
class LocalAdvertisement : public Advertisement {
public:
    static constexpr const char* kVideoPlacement = "video";

    explicit LocalAdvertisement(Engine& engine) : engine_(engine) {}
    ~LocalAdvertisement() override;
    LocalAdvertisement(const LocalAdvertisement&) = delete;
    LocalAdvertisement& operator=(const LocalAdvertisement&) = delete;

    // Takes the game's identifier at the service (digits only, as issued); a bad one is
    // reported in an error line and leaves the service as it was. Done when it returns.
    void initialize(const std::string& gameId, bool testMode) override;
    bool isInitialized() const override { return !gameId_.empty(); }
    // Initialised, a known placement, and no advert on screen.
    bool isReady(const std::string& placement) const override;
    // Opens the interstitial. When it is not ready, logs why and calls back Failed at once.
    // A scene change while it shows ends it without a callback: its caller went with the scene.
    void show(const std::string& placement, std::function<void(ShowResult)> result) override;

    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    // The advert on screen, or nullptr.
    AdInterstitial* showing() const { return showing_; }

private:
    Engine& engine_;
    std::string gameId_;
    bool testMode_ = false;
    AdInterstitial* showing_ = nullptr;
};

} // namespace platform
