#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tapstop::server {

// Requests per key (an address, a player) as token buckets: `perMinute` on average, bursts of up
// to `burst`. Safe to call from any thread.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    RateLimiter(double perMinute, double burst);
    // 0 when the request may go ahead (and is counted), else the whole seconds to wait.
    int take(const std::string& key, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };
    void forgetIdle(Clock::time_point now);

    double perSecond_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace tapstop::server
