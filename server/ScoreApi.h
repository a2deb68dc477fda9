#pragma once

#include <functional>
#include <memory>
#include <string>

#include "RateLimiter.h"
#include "Store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace tapstop::server {

struct ApiLimits {
    // Requests of any kind per minute per client address.
    double addressPerMinute = 600;
    // Run submissions per minute per player.
    double playerRunsPerMinute = 20;
};

// The HTTP/JSON interface: players, runs, boards, health. Every answer is JSON; every error is
// {"error": "..."} with its status. Tokens are read from the Authorization header and never
// written anywhere but the answer that creates them.
class ScoreApi {
public:
    // `runQueued` is called after a run is queued, so a verifier can start at once.
    ScoreApi(Store& store, ApiLimits limits, std::function<void()> runQueued);
    // Adds the routes and the error and limit handling to `server`.
    void install(httplib::Server& server);

private:
    void registerPlayer(const httplib::Request& req, httplib::Response& res);
    void submitRun(const httplib::Request& req, httplib::Response& res);
    void showRun(const httplib::Request& req, httplib::Response& res);
    void showReplay(const httplib::Request& req, httplib::Response& res);
    void showBoard(const httplib::Request& req, httplib::Response& res);
    void showHealth(const httplib::Request& req, httplib::Response& res);

    Store& store_;
    RateLimiter byAddress_;
    RateLimiter byPlayer_;
    std::function<void()> runQueued_;
};

} // namespace tapstop::server
