/*
 * Holds the members that need the complete client types, which the header only forward-declares:
 * unique_ptr must see the whole class to delete it. Each setter takes ownership and destroys the
 * client held before; passing nullptr leaves the slot empty.
 */
#include "platform/core/Services.h"

#include "platform/ads/Advertisement.h"
#include "platform/attribution/AttributionClient.h"
#include "platform/push/PushClient.h"
#include "platform/social/Leaderboard.h"

namespace platform {

Services::Services() = default;
Services::~Services() = default;
void Services::setLeaderboard(std::unique_ptr<Leaderboard> l) {
    leaderboard_ = std::move(l);
}
void Services::setAdvertisement(std::unique_ptr<Advertisement> a) {
    advertisement_ = std::move(a);
}
void Services::setPush(std::unique_ptr<PushClient> p) {
    push_ = std::move(p);
}
void Services::setAttribution(std::unique_ptr<AttributionClient> a) {
    attribution_ = std::move(a);
}

} // namespace platform
