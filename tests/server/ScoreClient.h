/*
 * Sends the score server's HTTP requests for the tests and turns the replies into Answers. post
 * and get share answerOf, and the calls for players, runs and verdicts build on those two.
 * Registering gives the token that submit needs, and submitting gives the run id that verdict asks
 * about.
 */
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/Base64.h"

namespace tapstop::test {

struct Answer {
    // Stays 0 when no HTTP reply came, as when the server was killed.
    int status = 0;
    // Null without a reply, and a discarded value when the reply is not JSON, such as a replay's
    // bytes; raw holds the reply as it came.
    nlohmann::json body;
    std::string raw;
    std::string retryAfter;
};

// The API as a client speaks it, on a loopback port.
class ScoreClient {
public:
    // `keepAlive`: one connection for every request, as a busy client would.
    explicit ScoreClient(int port, bool keepAlive = false) : http_("127.0.0.1", port) {
        http_.set_keep_alive(keepAlive);
        http_.set_tcp_nodelay(true);
        http_.set_connection_timeout(5);
        http_.set_read_timeout(30);
    }

    Answer post(const std::string& path, const std::string& body, const std::string& token = "",
                const std::string& scheme = "Bearer") {
        httplib::Headers headers;
        // An empty token sends no Authorization header, as when registering.
        if (!token.empty())
            headers.emplace("Authorization", scheme + " " + token);
        return answerOf(http_.Post(path.c_str(), headers, body, "application/json"));
    }
    Answer get(const std::string& path) { return answerOf(http_.Get(path.c_str())); }

    // The player's id and token.
    std::pair<std::string, std::string> registerPlayer(const std::string& name) {
        const Answer a = post("/v1/players", nlohmann::json{{"name", name}}.dump());
        // An error object has neither field, so both come back empty.
        return {a.body.value("id", ""), a.body.value("token", "")};
    }
    Answer submit(const std::string& token, std::int64_t score, const std::string& replay,
                  const std::string& scheme = "Bearer") {
        // Base64, as a JSON string cannot hold the replay's arbitrary bytes.
        return post(
            "/v1/runs",
            nlohmann::json{{"score", score}, {"replay", server::encodeBase64(replay)}}.dump(),
            token, scheme);
    }
    // The run's status once it is no longer queued, or the last one seen after `limit`.
    nlohmann::json verdict(const std::string& run,
                           std::chrono::seconds limit = std::chrono::seconds(120)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        nlohmann::json status;
        // Asks at least once, whatever the limit. The state is looked at after a 200 only; another
        // status is asked again until the limit.
        do {
            const Answer a = get("/v1/runs/" + run);
            status = a.body;
            if (a.status == 200 && status.value("state", "") != "queued")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < end);
        return status;
    }

private:
    static Answer answerOf(const httplib::Result& r) {
        Answer a;
        if (!r)
            return a;
        a.status = r->status;
        a.raw = r->body;
        a.body = nlohmann::json::parse(r->body, nullptr, false);
        a.retryAfter = r->get_header_value("Retry-After");
        return a;
    }

    httplib::Client http_;
};

} // namespace tapstop::test
