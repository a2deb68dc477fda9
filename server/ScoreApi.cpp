/*
 * Turns HTTP requests into store calls and the results into JSON answers. A request first passes
 * the per-address limiter, then its route's handler, whose body runs inside guarded and leaves
 * early by throwing a Refusal. A submitted run is only checked and queued here, never played; a
 * client learns the verdict by asking for the run later. The handlers keep nothing between
 * requests but the two rate limiters; all else is in the store.
 */
#include "ScoreApi.h"

#include <algorithm>
#include <cctype>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "Base64.h"
#include "Levels.h"
#include "PlayerName.h"
#include "Secrets.h"
#include "game/GameVersion.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "runner/ReplayFile.h"

namespace tapstop::server {

namespace {
// 1,048,576 bytes. The 413 message in install names this size in words, so the two change
// together.
constexpr std::size_t kMaxBody = 1u << 20;
constexpr int kDefaultBoardLimit = 10;
constexpr int kMaxBoardLimit = 100;
constexpr int kNeighbours = 2;
constexpr char kJson[] = "application/json";

// An answer a handler gives early: its status and message.
struct Refusal {
    int status;
    std::string message;
    // Seconds the client should wait; 0 sends no Retry-After header.
    int retryAfter = 0;
};

void answer(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    // Written on one line, with UTF-8 kept as it is. Messages can echo request text, such as a
    // path or an id, and dump would throw on invalid UTF-8 there; the replace handler puts a
    // replacement character in its place.
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kJson);
}

void answerError(httplib::Response& res, const Refusal& r) {
    if (r.retryAfter > 0)
        res.set_header("Retry-After", std::to_string(r.retryAfter));
    // HTTP asks every 401 answer to name the scheme to sign in with.
    if (r.status == 401)
        res.set_header("WWW-Authenticate", "Bearer");
    answer(res, r.status, {{"error", r.message}});
}

// Runs a handler; refusals and database failures become their error answers.
template <typename Body> void guarded(httplib::Response& res, Body body) {
    // Only these two types are caught. Any other exception, such as the std::runtime_error of
    // randomHex, passes on to the exception handler set in install and becomes a 500.
    try {
        body();
    } catch (const Refusal& r) {
        answerError(res, r);
    } catch (const StoreError& e) {
        // The database's own message goes to the log only; the client gets a general text and a
        // wait of 30 seconds.
        platform::Log::error(std::string("database: ") + e.what());
        answerError(res, {503, "the score database is not available; try again in a minute", 30});
    }
}

nlohmann::json bodyObject(const httplib::Request& req) {
    // With exceptions turned off, a syntax error comes back as a discarded value, which has to be
    // tested before the value is used.
    nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded())
        throw Refusal{400, "the request body is not valid JSON"};
    if (!body.is_object())
        throw Refusal{400, "the request body must be a JSON object"};
    return body;
}

// Takes the token out of the Authorization header: "BEARER abc" gives "abc". The header must be
// longer than the seven characters of "bearer ", which refuses an empty token and keeps std::equal
// from reading past the header's end. Only the header's side is lowered, so kBearer must stay in
// lower case.
std::string bearerToken(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view kBearer = "bearer ";
    // The scheme's name is case-insensitive.
    const bool bearer =
        header.size() > kBearer.size() &&
        std::equal(kBearer.begin(), kBearer.end(), header.begin(),
                   [](char k, char h) { return k == std::tolower(static_cast<unsigned char>(h)); });
    if (!bearer)
        throw Refusal{401, "sign in: send the token from POST /v1/players as the header "
                           "'Authorization: Bearer TOKEN'"};
    return header.substr(kBearer.size());
}

nlohmann::json entriesJson(const std::vector<BoardEntry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const BoardEntry& e : entries)
        list.push_back({{"rank", e.rank},
                        {"player", e.playerId},
                        {"name", e.name},
                        {"score", e.score},
                        {"run", e.run}});
    return list;
}

// The replay of a submission, checked as far as it can be without playing it.
ReplayFile checkedReplay(const std::string& bytes) {
    // A parse failure becomes a 400 that carries the parser's reason. The "Replay: " prefix is cut
    // only where the message starts with it, since the answer already says that it is about the
    // replay.
    try {
        return ReplayFile::parse(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "");
    } catch (const platform::Error& e) {
        std::string problem = e.what();
        constexpr std::string_view kPrefix = "Replay: ";
        if (problem.rfind(kPrefix, 0) == 0)
            problem.erase(0, kPrefix.size());
        throw Refusal{400, "the replay cannot be taken: " + problem};
    }
}

// Accepts integers from 0 to the largest int. 12.0 is refused because JSON reads it as a
// floating-point number. An unsigned value too big for 64 signed bits turns negative in the
// conversion and fails the test against 0. The type is tested first, because get would throw on a
// string.
std::int64_t claimedScore(const nlohmann::json& body) {
    const auto it = body.find("score");
    if (it == body.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0 ||
        it->get<std::int64_t>() > std::numeric_limits<int>::max())
        throw Refusal{400, "'score' must be the run's score, a whole number of 0 or more"};
    return it->get<std::int64_t>();
}
} // namespace

// The second value of each limiter is a share of its rate, but at least 1: 600 per minute gives
// 100, and 20 runs per minute gives 5. A rate of 1 would give a fraction, so it is raised to 1.
ScoreApi::ScoreApi(Store& store, ApiLimits limits, std::function<void()> runQueued)
    : store_(store),
      byAddress_(limits.addressPerMinute, std::max(1.0, limits.addressPerMinute / 6)),
      byPlayer_(limits.playerRunsPerMinute, std::max(1.0, limits.playerRunsPerMinute / 4)),
      runQueued_(std::move(runQueued)) {}

void ScoreApi::install(httplib::Server& server) {
    server.set_payload_max_length(kMaxBody);
    // Runs before a route is looked up, so unknown paths and health checks count against the
    // address too. A result of 0 lets the request through; otherwise it is the number of seconds
    // to wait.
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (const int wait = byAddress_.take(req.remote_addr)) {
            answerError(res, {429,
                              "too many requests from this address; try again in " +
                                  std::to_string(wait) + " s",
                              wait});
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Answers the server made by itself (no route, a body too large) get a JSON body too.
    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // The server also calls this for error statuses that a handler has set. A body means
        // answerError has already written the message, which must not be replaced.
        if (!res.body.empty())
            return;
        if (res.status == 413)
            answerError(res, {413, "the request is over 1 MiB; a replay of a five-minute run is "
                                   "about 13 KB, so this is not one"});
        else if (res.status == 404)
            answerError(res, {404, "there is no " + req.method + " " + req.path +
                                       "; see the README's score server API"});
        else
            answerError(res, {res.status, "the request could not be handled (HTTP " +
                                              std::to_string(res.status) + ")"});
    });
    // Takes what guarded lets through, so that the client still gets a JSON error and no detail of
    // the exception.
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            answerError(res, {500, "the server failed on this request; try again later"});
        });
    // Binds a member function to this object. The server keeps the resulting lambdas, so this
    // object must live as long as the server answers requests.
    auto route = [this](void (ScoreApi::*handler)(const httplib::Request&, httplib::Response&)) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            (this->*handler)(req, res);
        };
    };
    server.Post("/v1/players", route(&ScoreApi::registerPlayer));
    server.Post("/v1/runs", route(&ScoreApi::submitRun));
    // Each group matches one path segment without a slash, and the whole path has to match.
    // "/v1/runs/abc/replay" therefore fits this pattern and not the next one.
    server.Get(R"(/v1/runs/([^/]+)/replay)", route(&ScoreApi::showReplay));
    server.Get(R"(/v1/runs/([^/]+))", route(&ScoreApi::showRun));
    server.Get(R"(/v1/boards/([^/]+))", route(&ScoreApi::showBoard));
    server.Get("/v1/health", route(&ScoreApi::showHealth));
}

void ScoreApi::registerPlayer(const httplib::Request& req, httplib::Response& res) {
    guarded(res, [&] {
        const nlohmann::json body = bodyObject(req);
        const auto name = body.find("name");
        if (name == body.end() || !name->is_string())
            throw Refusal{400, "give the player's name as {\"name\": \"...\"}"};
        const std::string text = name->get<std::string>();
        if (const auto problem = nameProblem(text))
            throw Refusal{400, *problem};
        // The plain token exists only in this call and its answer. The store gets its hash, so a
        // lost token cannot be looked up again.
        const std::string token = newToken();
        const NewPlayer player{randomHex(16), text, nameKey(text), sha256Hex(token)};
        // The name is not looked up beforehand: addPlayer itself says whether it was free, so two
        // requests for one name are settled by the store.
        if (!store_.addPlayer(player))
            throw Refusal{409, "the name '" + text +
                                   "' is taken (names are the same whatever "
                                   "their case); choose another"};
        answer(res, 201, {{"id", player.id}, {"token", token}});
    });
}

// The checks run from cheap to costly: token, rate, JSON, score, base64, replay format, level. The
// first that fails decides the answer, and nothing is stored before all have passed.
void ScoreApi::submitRun(const httplib::Request& req, httplib::Response& res) {
    guarded(res, [&] {
        const std::optional<std::string> player =
            store_.playerByTokenHash(sha256Hex(bearerToken(req)));
        if (!player)
            throw Refusal{401, "the token is not known here; register with POST /v1/players"};
        // Taken before the body is parsed, so malformed submissions use up the player's allowance
        // too.
        if (const int wait = byPlayer_.take(*player))
            throw Refusal{
                429, "too many runs submitted; try again in " + std::to_string(wait) + " s", wait};
        const nlohmann::json body = bodyObject(req);
        const std::int64_t score = claimedScore(body);
        const auto encoded = body.find("replay");
        if (encoded == body.end() || !encoded->is_string())
            throw Refusal{400, "'replay' must be the replay file in base64"};
        const std::optional<std::string> bytes = decodeBase64(encoded->get<std::string>());
        if (!bytes)
            throw Refusal{400, "'replay' is not base64 (standard alphabet, no line breaks)"};
        const ReplayFile replay = checkedReplay(*bytes);
        // The level comes from the replay itself; the request has no field for it that could
        // disagree.
        if (!isLevel(replay.runScene))
            throw Refusal{400, "the replay's run is in '" + replay.runScene +
                                   "', which is not a level (Level_01 to Level_07)"};
        bool duplicate = false;
        const NewRun run{randomHex(16), *player, replay.runScene, score, *bytes, sha256Hex(*bytes)};
        const std::string id = store_.addRun(run, duplicate);
        // A duplicate answers 200 with the id addRun returned. It is not logged as queued and
        // wakes no verifier.
        if (duplicate) {
            answer(res, 200, {{"id", id}, {"duplicate", true}});
            return;
        }
        platform::Log::info("run " + id + " queued: " + run.level + ", " + std::to_string(score) +
                            " claimed");
        // Called after addRun has returned, so a verifier woken by it finds the run in the store.
        // The callback may be empty.
        if (runQueued_)
            runQueued_();
        // 202 means taken but not yet judged: the score is still only a claim.
        answer(res, 202, {{"id", id}});
    });
}

void ScoreApi::showRun(const httplib::Request& req, httplib::Response& res) {
    guarded(res, [&] {
        const std::string id = req.matches[1];
        const std::optional<RunStatus> run = store_.runStatus(id);
        if (!run)
            throw Refusal{404, "there is no run " + id};
        // The score is the claimed one whatever the state, so a reader must look at the state
        // before believing it.
        answer(res, 200,
               {{"id", run->id},
                {"state", run->state},
                {"reason", run->reason},
                {"level", run->level},
                {"score", run->claimedScore}});
    });
}

void ScoreApi::showReplay(const httplib::Request& req, httplib::Response& res) {
    guarded(res, [&] {
        const std::string id = req.matches[1];
        // An unknown run and one that is not accepted give the same empty result, and so the same
        // 404.
        const std::optional<std::string> replay = store_.acceptedReplay(id);
        if (!replay)
            throw Refusal{404, "there is no accepted run " + id +
                                   "; only accepted runs' "
                                   "replays are given"};
        res.status = 200;
        // The id is put in the header only after the store has found an accepted run under it.
        res.set_header("Content-Disposition", "attachment; filename=\"" + id + ".tapreplay\"");
        res.set_content(*replay, "application/octet-stream");
    });
}

void ScoreApi::showBoard(const httplib::Request& req, httplib::Response& res) {
    guarded(res, [&] {
        const std::string level = req.matches[1];
        if (!isLevel(level))
            throw Refusal{404, "there is no board '" + level +
                                   "'; boards are Level_01 to "
                                   "Level_07"};
        int limit = kDefaultBoardLimit;
        if (req.has_param("limit")) {
            const std::string text = req.get_param_value("limit");
            std::size_t used = 0;
            try {
                // stoi stops at the first character that is not a digit, so the count it used is
                // compared with the length: "10" uses 2 of 2, while "10abc" uses 2 of 5 and is
                // refused. Text without a number or beyond int throws, which sets the count to 0
                // and is refused below.
                limit = std::stoi(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != text.size() || used == 0 || limit < 1 || limit > kMaxBoardLimit)
                throw Refusal{400, "'limit' must be a whole number from 1 to " +
                                       std::to_string(kMaxBoardLimit)};
        }
        nlohmann::json body = {{"level", level},
                               {"entries", entriesJson(store_.top(level, limit))}};
        std::vector<BoardEntry> around;
        if (req.has_param("around")) {
            const std::string player = req.get_param_value("around");
            // Asked first, so that an unknown player gives a 404 and not a board without
            // neighbours.
            if (!store_.playerExists(player))
                throw Refusal{404, "there is no player " + player};
            around = store_.around(level, player, kNeighbours);
        }
        // Present in every board answer, as an empty list when the request names no player.
        body["around"] = entriesJson(around);
        answer(res, 200, body);
    });
}

void ScoreApi::showHealth(const httplib::Request&, httplib::Response& res) {
    guarded(res, [&] {
        // The count comes from the store, so a StoreError there turns this answer into a 503 and
        // the check covers the database too.
        answer(res, 200,
               {{"status", "ok"}, {"version", kGameVersion}, {"queued", store_.queuedCount()}});
    });
}

} // namespace tapstop::server
