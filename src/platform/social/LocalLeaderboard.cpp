/*
 * Signs one local player in, stores that player's scores and shows them, answering callers a frame
 * later. Most answers go through later(), which queues an effect and a callback in pending_ and
 * makes sure a pump exists; the pump's onFrame drives update(), which runs what is due. With no
 * usable stored name, authenticate() instead parks its caller in waitingForName_ until the
 * prompt's answer reaches named(). The pump, view and prompt are components living in a scene, so
 * the hooks set on them clear the pointers kept here when they go.
 */
#include "platform/social/LocalLeaderboard.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/social/LeaderboardPump.h"
#include "platform/social/LeaderboardStore.h"
#include "platform/social/LeaderboardView.h"
#include "platform/social/PlayerName.h"
#include "platform/social/PlayerNamePrompt.h"

namespace platform {

namespace {
// Whole seconds, so two equal scores reported within one second tie on time, and the store's id
// order then puts the earlier insert first.
std::int64_t nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}
} // namespace

LocalLeaderboard::LocalLeaderboard(Engine& engine, std::string suggestedName)
    : engine_(engine), localPlayer_(std::move(suggestedName)) {
    // A failure leaves store_ null, which reportScore() and bestScores() test for; signing in does
    // not need the store.
    try {
        store_ = std::make_unique<LeaderboardStore>(engine_.prefs().connection());
    } catch (const std::exception& e) {
        Log::error(std::string("Local leaderboard: ") + e.what() + "; scores will not be kept");
    }
}

LocalLeaderboard::~LocalLeaderboard() {
    // The panel and the pump may outlive this service in their scene: cut them loose.
    if (pump_) {
        // The hooks capture this. Clearing onGone before destroy() keeps pumpGone() from being
        // called on a service that is going away.
        pump_->onFrame = nullptr;
        pump_->onGone = nullptr;
        pump_->object().destroy();
    }
    if (view_) {
        view_->onClosed = nullptr;
        view_->close();
    }
    if (prompt_) {
        prompt_->onAnswer = nullptr;
        prompt_->onGone = nullptr;
        prompt_->cancel();
    }
}

std::string LocalLeaderboard::systemUserName() {
    if (const char* user = std::getenv("USER"); user && *user)
        return user;
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return pw->pw_name;
    return "Player";
}

void LocalLeaderboard::authenticate(std::function<void(bool success)> done) {
    if (!signedIn_) {
        const std::string name = storedName();
        if (name.empty()) {
            waitingForName_.push_back(std::move(done));
            askName();
            return;
        }
        localPlayer_ = name;
    }
    // The flag is set by the effect and not here, so isSignedIn() stays false until the effect
    // runs, in a later frame or when the pump goes with its scene.
    later([this] { signedIn_ = true; },
          [done = std::move(done)] {
              if (done)
                  done(true);
          });
}

std::string LocalLeaderboard::storedName() const {
    const std::string stored = engine_.prefs().getString(kPlayerNameKey);
    if (stored.empty())
        return {};
    PlayerName checked = PlayerName::check(stored);
    if (!checked.problem.empty()) {
        // Someone else's edit of the file; asking again mends it.
        Log::warning(std::string("Local leaderboard: the stored player name is refused (") +
                     checked.problem + "); asking for one");
        return {};
    }
    return checked.name;
}

void LocalLeaderboard::askName() {
    if (prompt_)
        return;
    prompt_ = &PlayerNamePrompt::open(engine_, localPlayer_);
    prompt_->onAnswer = [this](std::optional<std::string> name) { named(std::move(name)); };
    // A prompt that goes with its scene drops the calls waiting for it, as a scene change does.
    prompt_->onGone = [this] {
        prompt_ = nullptr;
        waitingForName_.clear();
    };
}

void LocalLeaderboard::named(std::optional<std::string> name) {
    // The pointer and the waiting list are emptied before any callback runs, so a callback that
    // calls authenticate() again after a Cancel can open a new prompt and wait in a new list.
    prompt_ = nullptr;
    std::vector<std::function<void(bool)>> waiting = std::move(waitingForName_);
    waitingForName_.clear();
    if (name) {
        localPlayer_ = *name;
        signedIn_ = true;
        // The player is already signed in at this point, so a failed save is only logged and the
        // waiting callers still get true.
        try {
            engine_.prefs().setString(kPlayerNameKey, *name);
        } catch (const std::exception& e) {
            Log::error(std::string("Local leaderboard: the player name is not kept: ") + e.what());
        }
    }
    for (auto& done : waiting)
        if (done)
            done(name.has_value());
}

void LocalLeaderboard::reportScore(std::int64_t score, const std::string& leaderboardId,
                                   std::function<void(bool success)> done) {
    bool ok = false;
    if (!signedIn_)
        Log::warning("Local leaderboard: a score for '" + leaderboardId +
                     "' was reported with nobody signed in; not stored");
    else if (leaderboardId.empty())
        Log::warning("Local leaderboard: a score was reported without a leaderboard identifier");
    else if (store_) {
        try {
            // The row is written during the call and only the answer waits, so a scene change can
            // lose the callback but not the score.
            store_->report(leaderboardId, localPlayer_, score, nowSeconds());
            ok = true;
        } catch (const std::exception& e) {
            Log::error(std::string("Local leaderboard: ") + e.what());
        }
    }
    later(nullptr, [done = std::move(done), ok] {
        if (done)
            done(ok);
    });
}

std::vector<LeaderboardEntry> LocalLeaderboard::bestScores(const std::string& leaderboardId,
                                                           int count) const {
    if (!store_)
        return {};
    try {
        return store_->best(leaderboardId, count);
    } catch (const std::exception& e) {
        Log::error(std::string("Local leaderboard: ") + e.what());
        return {};
    }
}

std::string LocalLeaderboard::displayName(const std::string& leaderboardId) const {
    return boardNames_ ? boardNames_(leaderboardId) : leaderboardId;
}

void LocalLeaderboard::showLeaderboard(const std::string& leaderboardId) {
    if (leaderboardId.empty()) {
        Log::warning("Local leaderboard: asked to show a leaderboard without an identifier");
        return;
    }
    if (view_) {
        view_->onClosed = nullptr;
        view_->close();
        view_ = nullptr;
    }
    view_ = &LeaderboardView::open(engine_, "Best scores", displayName(leaderboardId),
                                   bestScores(leaderboardId));
    LeaderboardView* opened = view_;
    // Comparing with opened ties the hook to its own panel: a late close of an earlier one must
    // not clear the pointer to a newer one.
    view_->onClosed = [this, opened] {
        if (view_ == opened)
            view_ = nullptr;
    };
}

void LocalLeaderboard::later(std::function<void()> effect, std::function<void()> notify) {
    // Stamped with the current frame: an entry made in frame 100 is skipped by an update() in
    // frame 100, since 100 < 100 is false, and runs in frame 101.
    pending_.push_back({engine_.time().frameCount(), std::move(effect), std::move(notify)});
    ensurePump();
}

void LocalLeaderboard::ensurePump() {
    if (pump_)
        return;
    Object& holder = engine_.scene().createObject("LocalLeaderboard");
    pump_ = &holder.addComponent<LeaderboardPump>();
    pump_->onFrame = [this] { update(); };
    pump_->onGone = [this] { pumpGone(); };
}

void LocalLeaderboard::update() {
    const std::int64_t frame = engine_.time().frameCount();
    // Due entries are moved out before any of them runs, because a callback that calls later()
    // appends to pending_ and could invalidate the iterator of a loop still walking it.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();)
        if (it->frame < frame) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else
            ++it;
    // A callback may ask for more; those wait for their own next frame.
    for (Pending& p : due) {
        if (p.effect)
            p.effect();
        if (p.notify)
            p.notify();
    }
}

void LocalLeaderboard::pumpGone() {
    // Cleared first, so the next later() makes a new pump in the scene active by then.
    pump_ = nullptr;
    std::vector<Pending> dropped = std::move(pending_);
    pending_.clear();
    for (Pending& p : dropped)
        if (p.effect)
            p.effect();
    if (!dropped.empty())
        Log::info("Local leaderboard: the scene changed before " + std::to_string(dropped.size()) +
                  " callback(s) ran; they were dropped");
}

} // namespace platform
