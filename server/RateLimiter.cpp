/*
 * Limits requests with a bucket of tokens per key, refilled from elapsed time only when the key is
 * next used. One mutex covers every step of take, including the sweep.
 */
#include "RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace tapstop::server {

namespace {
// Buckets are swept when there are this many: a full bucket is the same as none.
constexpr std::size_t kSweepAt = 10000;
} // namespace

// A burst below 1 would never let a bucket reach the whole token a request costs.
RateLimiter::RateLimiter(double perMinute, double burst)
    : perSecond_(perMinute / 60.0), burst_(std::max(1.0, burst)) {}

int RateLimiter::take(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= kSweepAt)
        forgetIdle(now);
    auto [it, added] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    const double elapsed = std::chrono::duration<double>(now - b.updated).count();
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, elapsed) * perSecond_);
    b.updated = now;
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return 0;
    }
    if (perSecond_ <= 0)
        return 3600;
    // With 0.2 tokens and 0.5 per second, 0.8 / 0.5 = 1.6 rounds up to 2 seconds.
    return std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / perSecond_)));
}

void RateLimiter::forgetIdle(Clock::time_point now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        const double elapsed = std::chrono::duration<double>(now - it->second.updated).count();
        if (it->second.tokens + elapsed * perSecond_ >= burst_)
            it = buckets_.erase(it);
        else
            ++it;
    }
}

} // namespace tapstop::server
