#pragma once

#include <memory>

namespace platform {

class Advertisement;
class Leaderboard;

// The outside-service clients the game talks to. Any may be absent (nullptr); callers skip then.
class Services {
public:
    Services();
    ~Services();
    Leaderboard* leaderboard() const { return leaderboard_.get(); }
    Advertisement* advertisement() const { return advertisement_.get(); }
    void setLeaderboard(std::unique_ptr<Leaderboard> l);
    void setAdvertisement(std::unique_ptr<Advertisement> a);

private:
    std::unique_ptr<Leaderboard> leaderboard_;
    std::unique_ptr<Advertisement> advertisement_;
};

} // namespace platform
