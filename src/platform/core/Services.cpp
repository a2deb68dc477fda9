#include "platform/core/Services.h"

#include "platform/ads/Advertisement.h"
#include "platform/social/Leaderboard.h"

namespace platform {

Services::Services() = default;
Services::~Services() = default;
void Services::setLeaderboard(std::unique_ptr<Leaderboard> l) { leaderboard_ = std::move(l); }
void Services::setAdvertisement(std::unique_ptr<Advertisement> a) { advertisement_ = std::move(a); }

} // namespace platform
