/*
 * Runs worker threads that each claim a run, verify it, record the verdict and report it, over and
 * over until stop(). With nothing to claim, a thread sleeps until a wake, the stop or the end of
 * its pause. The wakes_ counter remembers a wake that arrives while no thread is waiting.
 */
#include "VerifierPool.h"

#include <chrono>

#include "platform/core/Log.h"

namespace tapstop::server {

namespace {
// Runs queued by other processes are found at the next poll.
constexpr auto kPoll = std::chrono::milliseconds(250);
// After a database failure: not a busy loop against a database that is down.
constexpr auto kRetry = std::chrono::seconds(2);
} // namespace

VerifierPool::VerifierPool(Store& store, const ReplayVerifier& verifier, int threads,
                           std::function<void(const QueuedRun&, const Verdict&)> onVerdict)
    : store_(store), verifier_(verifier), onVerdict_(std::move(onVerdict)) {
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] { work(); });
}

VerifierPool::~VerifierPool() {
    stop();
}

void VerifierPool::wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    wakeUp_.notify_one();
}

void VerifierPool::stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex although atomic: otherwise a thread between its check and its sleep
        // could miss the notification.
        stopping_ = true;
    }
    wakeUp_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable())
            t.join();
}

void VerifierPool::work() {
    while (!stopping_) {
        bool verified = false;
        auto pause = kPoll;
        try {
            verified = verifyOne();
        } catch (const std::exception& e) {
            platform::Log::error(std::string("verifier: ") + e.what());
            pause = kRetry;
        }
        // Tries again without a pause, so a backlog is worked off at full speed.
        if (verified)
            continue;
        std::unique_lock lock(mutex_);
        wakeUp_.wait_for(lock, pause, [this] { return stopping_ || wakes_ > 0; });
        if (wakes_ > 0)
            --wakes_;
    }
}

bool VerifierPool::verifyOne() {
    std::unique_ptr<RunClaim> claim = store_.claimRun();
    if (!claim)
        return false;
    const Verdict verdict = verifier_.verify(claim->run());
    // If verify() or this call throws, the claim is destroyed unfinished and the run goes back to
    // the queue.
    claim->finish(verdict);
    if (onVerdict_)
        onVerdict_(claim->run(), verdict);
    return true;
}

} // namespace tapstop::server
