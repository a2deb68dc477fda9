#pragma once

#include <functional>
#include <memory>

namespace platform {

class Advertisement;
class AttributionClient;
class Leaderboard;
class PushClient;

// The outside-service clients the game talks to. Any may be absent (nullptr); callers skip then.
class Services {
public:
    Services();
    ~Services();
    Leaderboard* leaderboard() const { return leaderboard_.get(); }
    Advertisement* advertisement() const { return advertisement_.get(); }
    PushClient* push() const { return push_.get(); }
    AttributionClient* attribution() const { return attribution_.get(); }
    void setLeaderboard(std::unique_ptr<Leaderboard> l);
    void setAdvertisement(std::unique_ptr<Advertisement> a);
    void setPush(std::unique_ptr<PushClient> p);
    void setAttribution(std::unique_ptr<AttributionClient> a);
    // Set by a front end that can show the last crash again (the window); empty elsewhere.
    const std::function<void()>& crashReplay() const { return crashReplay_; }
    void setCrashReplay(std::function<void()> show) { crashReplay_ = std::move(show); }

private:
    std::unique_ptr<Leaderboard> leaderboard_;
    std::unique_ptr<Advertisement> advertisement_;
    std::unique_ptr<PushClient> push_;
    std::unique_ptr<AttributionClient> attribution_;
    std::function<void()> crashReplay_;
};

} // namespace platform
